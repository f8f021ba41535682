#pragma once

#include "cli/CliOptions.h"

#include <QCoro/QCoroTask>
#include <QObject>

class AppModel;
class TerminalProgress;

// Runs one command-line command through the controller's own commands and reports on the
// console: stage labels and notices on standard output, errors on standard error.
class CliSession : public QObject {
    Q_OBJECT
public:
    enum ExitCode { Success = 0, Failure = 1, Usage = 2, Interrupted = 130 };

    CliSession(AppModel* model, CliOptions options, QObject* parent = nullptr);

    QCoro::Task<int> run();
    // SIGINT or SIGTERM: cancel what can be cancelled; leave a running emulator running.
    void interrupt();

signals:
    // Asks the caller to end the process now with this code.
    void exitNow(int code);

private:
    QCoro::Task<int> play();
    QCoro::Task<int> checkUpdate(bool install);
    int addGame();
    int useAres();
    int reset();
    int status();

    QCoro::Task<void> untilIdle();
    bool answerOffer(); // false when the offer could not be answered here
    int outcome();      // prints the notice or the error, returns the exit code

    void out(const QString& line);
    void err(const QString& line);

    AppModel* m_model;
    CliOptions m_options;
    TerminalProgress* m_progress = nullptr;
    bool m_interrupted = false;
    bool m_checkDone = false;
};
