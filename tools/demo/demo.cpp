// Starts stand-ins for the GitHub releases API and the game store on 127.0.0.1, then opens
// Cartwheel pointed at them with a fresh home folder, so the whole first run can be watched
// without the internet. The release's emulator (ares.app in the macOS archive, the AppImage of
// the Linux release) is a script that runs the system's ares when there is one and a display
// to open it on. The home folder goes when Cartwheel ends, also after Ctrl-C or a SIGTERM.
#include "FakeServices.h"
#include "PathWithoutAres.h"
#include "platform/DisplayCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray emulatorScript() {
    // ares opens its own window: without a display it could only fail or wait.
    QProcessEnvironment display = QProcessEnvironment::systemEnvironment();
    display.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const QString ares = QStandardPaths::findExecutable(QStringLiteral("ares"));
    if (!ares.isEmpty() && DisplayCheck::windowCanOpen(display))
        return QStringLiteral("#!/bin/sh\nexec '%1' \"$@\"\n").arg(ares).toUtf8();
    // No emulator here: a stand-in that opens nothing and plays for a minute, saving beside the
    // ROM as ares does, so the save backups have something to keep.
    return "#!/bin/sh\necho \"demo emulator: $*\" >&2\nfor rom; do :; done\n"
           "/bin/date > \"${rom%.*}.eeprom\"\nexec /bin/sleep 60\n";
}

// A signal is written to a socket pair and read on the event loop, where it is safe to act.
int signalPipe[2] = {-1, -1};

void noteSignal(int signal) {
    const char number = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
}

bool watchSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return false;
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}

// How long Cartwheel gets to end by itself after Ctrl-C (which the terminal sends it too)
// before the signal is passed on.
constexpr int kGraceMs = 3000;

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (!watchSignals()) return 1;
    QTextStream out(stdout);
    QTemporaryDir home;
    if (!home.isValid()) return 1;

    FakeServices world(home.filePath(QStringLiteral("world")));
    world.archiveDelayMs = 2; // slow enough to watch the progress bar
    world.romDelayMs = 20;
    world.buildRelease(146, emulatorScript());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("CARTWHEEL_GITHUB_API"),
               world.github.url(QString()).adjusted(QUrl::RemovePath).toString());
    env.insert(QStringLiteral("CARTWHEEL_GAME_PAGE"),
               world.store.url(QStringLiteral("/rivvet64")).toString());
    // An emulator on PATH would be offered instead of the download: Cartwheel gets a PATH of
    // every program but ares, so opening web pages and folders still finds its tools.
    const PathWithoutAres noAres;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));

    const QString cartwheel = QCoreApplication::applicationDirPath() + QStringLiteral("/cartwheel");
    out << "GitHub stand-in: " << world.github.url(QString()).toString() << "\n"
        << "Store stand-in:  " << world.store.url(QStringLiteral("/rivvet64")).toString() << "\n"
        << "Home folder:     " << home.path() << "\n";
    out.flush();

    QProcess window;
    window.setProcessEnvironment(env);
    window.setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(&window, &QProcess::finished, &app, [&] { app.exit(window.exitCode()); });
    QObject::connect(&window, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            out << "Could not start " << cartwheel << "\n";
            app.exit(1);
        }
    });
    // On a signal Cartwheel is given the chance to end by itself; the demo follows it out.
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char number = 0;
        if (::read(signalPipe[0], &number, 1) != 1) return;
        if (window.state() == QProcess::NotRunning) {
            app.exit(128 + number);
            return;
        }
        const int received = number;
        const qint64 pid = window.processId();
        if (received != SIGINT) {
            ::kill(pid_t(pid), SIGTERM);
            return;
        }
        QTimer::singleShot(kGraceMs, &window, [&window, pid] {
            if (window.state() != QProcess::NotRunning) ::kill(pid_t(pid), SIGINT);
        });
    });
    window.start(cartwheel, QCoreApplication::arguments().mid(1));
    return app.exec();
}
