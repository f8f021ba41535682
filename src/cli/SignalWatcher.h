#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP, and SIGWINCH, into Qt signals delivered on the event loop.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

    // Whether SIGINT, SIGTERM or SIGHUP has arrived, also while the event loop is not turning.
    static bool signalled();

signals:
    void interrupted();
    void resized(); // the terminal changed its size

private:
    QSocketNotifier* m_notifier = nullptr;
};
