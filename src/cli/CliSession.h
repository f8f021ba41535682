#pragma once

#include "options/CliOptions.h"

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

    // Runs the command on the event loop, which it ends with the command's exit code.
    void start();
    // SIGINT, SIGTERM or SIGHUP: cancel what can be cancelled; leave a running emulator running.
    void interrupt();
    // The terminal changed its size: the progress line is drawn again to fit.
    void terminalResized();

signals:
    // The emulator's run ended, or the player left while it ran.
    void runWaitOver();

private:
    QCoro::Task<void> runToExit();
    // The command to its end: its exit code.
    QCoro::Task<int> run();
    QCoro::Task<int> play();
    QCoro::Task<int> checkUpdate(bool install);
    // Until the emulator's run ends or the player leaves: a wait that an interrupt ends, so the
    // command finishes, rather than the process leaving with it still suspended.
    QCoro::Task<void> untilRunEnds();
    int addGame();
    int useAres();
    int reset();
    // Asks the reset question on the terminal: true only for a yes.
    bool confirmReset();
    int status();
    int saves();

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
    bool m_leaving = false;       // interrupted while nothing could be cancelled
    bool m_awaitingRun = false;   // in untilRunEnds()
    bool m_installedAres = false; // this play installed the emulator before it ended
};
