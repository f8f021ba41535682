/*
 * Both halves of a kill test meet here: the child counts its disk steps through the DiskSteps
 * observer and may raise SIGKILL, while the parent spawns it, waits, and reads the log. The log
 * file is their only shared state, since the child's memory is lost with it.
 */
#include "KilledChild.h"

#include "DiskState.h"
#include "install/disk/DiskSteps.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <vector>

extern char** environ;

bool isChildRun(int argc, char** argv) {
    return argc >= 2 && qstrcmp(argv[1], kChildFlag) == 0;
}

void killAfterStep(int killAfter, const QString& stepsFile) {
    DiskSteps::setObserver([seen = 0, killAfter, stepsFile](const QString& step) mutable {
        if (!stepsFile.isEmpty()) {
            // Opened and closed for each step, so that the log is whole when the kill comes.
            QFile log(stepsFile);
            if (log.open(QIODevice::Append)) log.write(step.toUtf8() + '\n');
        }
        // The count follows the log write, so the killing step is logged too: with 3, three lines
        // remain. With 0 the count starts comparing at 1 and does not match.
        if (++seen == killAfter) ::raise(SIGKILL);
    });
}

ChildEnd runThisProgramAsChild(const QList<QByteArray>& arguments,
                               const QList<QByteArray>& tracer) {
    QList<QByteArray> command = tracer;
    command << QFile::encodeName(QCoreApplication::applicationFilePath()) << kChildFlag
            << arguments;
    const QByteArray program = command.first();
    std::vector<char*> argv;
    // The pointers lead into the arrays held by `command`, which must stay unchanged until the
    // spawn.
    for (QByteArray& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    ChildEnd end;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv.data(), environ) != 0)
        return end;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

QStringList stepsLogged(const QString& stepsFile) {
    return QString::fromUtf8(readFile(stepsFile)).split(u'\n', Qt::SkipEmptyParts);
}

bool adoptOrphans() {
#ifdef __linux__
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
#else
    return false; // orphans go to launchd
#endif
}

bool noOrphansLeft() {
    int status = 0;
    pid_t reaped = 0;
    // WNOHANG gives 0 while some child still runs, which ends the loop and yields false; only
    // ECHILD means none is left.
    while ((reaped = waitpid(-1, &status, WNOHANG)) > 0) {
    }
    return reaped < 0 && errno == ECHILD;
}
