// Starts stand-ins for the GitHub releases API and the game store on 127.0.0.1, then opens
// Cartwheel pointed at them with a fresh home folder, so the whole first run can be watched
// without the internet. The release's emulator (ares.app in the macOS archive, the AppImage of
// the Linux release) is a script that runs the system's ares when there is one.
#include "FakeServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QByteArray emulatorScript() {
    const QString ares = QStandardPaths::findExecutable(QStringLiteral("ares"));
    if (!ares.isEmpty()) return QStringLiteral("#!/bin/sh\nexec '%1' \"$@\"\n").arg(ares).toUtf8();
    // No emulator here: a stand-in that opens nothing and plays for a minute, saving beside the
    // ROM as ares does, so the save backups have something to keep.
    return "#!/bin/sh\necho \"demo emulator: $*\" >&2\nfor rom; do :; done\n"
           "/bin/date > \"${rom%.*}.eeprom\"\nexec /bin/sleep 60\n";
}

QString helperPath(const QString& folder) {
    QDir().mkpath(folder);
    for (const char* tool : {"xdg-open", "gio", "kde-open", "kde-open5", "dbus-send", "open"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(tool));
        if (!found.isEmpty()) QFile::link(found, folder + u'/' + QString::fromLatin1(tool));
    }
    return folder;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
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
    // An emulator on PATH would be offered instead of the download: the window gets a PATH
    // with only the helpers it uses to open web pages and folders.
    env.insert(QStringLiteral("PATH"), helperPath(home.filePath(QStringLiteral("bin"))));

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
    window.start(cartwheel, QCoreApplication::arguments().mid(1));
    return app.exec();
}
