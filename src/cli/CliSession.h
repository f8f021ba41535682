#pragma once

#include "options/CliOptions.h"

#include <QObject>
#include <functional>

class AppModel;
class TerminalProgress;

// Runs one command-line command through the controller's own commands and reports on the
// console: stage labels and notices on standard output, errors on standard error.
class CliSession : public QObject {
    Q_OBJECT
public:
    enum ExitCode { Success = 0, Failure = 1, Usage = 2, Interrupted = 130 };

    CliSession(AppModel* model, CliOptions options, QObject* parent = nullptr);

    // Runs the command to its end, with the event loop turning while it waits.
    int run();
    // SIGINT or SIGTERM: cancel what can be cancelled; leave a running emulator running.
    void interrupt();
    // The terminal changed its size: the progress line is drawn again to fit.
    void terminalResized();

signals:
    // Ends every wait at once: the process is leaving.
    void leave();

private:
    int play();
    int checkUpdate(bool install);
    int addGame();
    int useAres();
    int reset();
    int status();
    int saves();

    // Turns the event loop until `done` holds or the process is asked to stop.
    void waitFor(const std::function<bool()>& done);
    void untilIdle();
    bool answerOffer(); // false when the offer could not be answered here
    // Asks on the terminal; Ask stands for a cancel, an end of input or too many unknown answers.
    CliOptions::OfferAnswer askOffer();
    // Prints the notice (followed by `afterNotice`) or the error, returns the exit code.
    int outcome(const QString& afterNotice = QString());

    void out(const QString& line);
    void say(const QString& line); // stage names and notices: not with --quiet
    void err(const QString& line);

    AppModel* m_model;
    CliOptions m_options;
    TerminalProgress* m_progress = nullptr;
    bool m_leaving = false; // interrupted while nothing could be cancelled
    bool m_checkDone = false;
};
