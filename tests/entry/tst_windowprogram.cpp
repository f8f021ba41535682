// `cartwheel` is a starter that becomes one of its helpers: the window's program without any
// argument, the command-line program with any, which in turn becomes the window's program for
// arguments that ask for the window. Each takes over the same process with the same arguments,
// found in the helpers folder when installed and beside the program when built, and a helper
// that is missing or cannot run is one clear sentence. Every one keeps the name the player
// started.
#include "CartwheelProcess.h"
#include "FakeReleaseList.h"
#include "FakeServer.h"
#include "TestHome.h"
#include "app/Texts.h"
#include "entry/EntryTexts.h"
#include "install/Paths.h"
#include "platform/InstanceKey.h"
#include "platform/WindowHandoff.h"
#include "support/Patience.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <unistd.h>

namespace {

// A throw-away working folder anyone may write to, as "/" is for root: a program without a home
// that wrote relative to the working folder or to "/" would leave something here.
struct OpenFolder {
    QTemporaryDir dir;
    OpenFolder() { QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)); }
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

const QString kWindow = QStringLiteral("cartwheel-window");
const QString kCli = QStringLiteral("cartwheel-cli");
const QString kInstalled = QStringLiteral("libexec/cartwheel");
const QString kBuilt = QStringLiteral("bin");

QString builtProgram(const QString& name) {
    return QCoreApplication::applicationDirPath() + u'/' + name;
}

// A copy of the built program `name` at `path`, away from the build's other programs.
bool copyBuilt(const QString& name, const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    return QFile::copy(builtProgram(name), path);
}

// A copy of the built starter in `prefix`/bin, as installed; empty when it could not be made.
QString copyStarter(const QTemporaryDir& prefix) {
    const QString cartwheel = prefix.filePath(QStringLiteral("bin/cartwheel"));
    return copyBuilt(QStringLiteral("cartwheel"), cartwheel) ? cartwheel : QString();
}

bool writeProgram(const QString& path, const QByteArray& text, bool executable) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return false;
    file.close();
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    return file.setPermissions(executable ? permissions | QFileDevice::ExeOwner : permissions);
}

// A stand-in helper that writes down its process id and its arguments beside itself.
bool writeRecorder(const QString& path) {
    return writeProgram(path, "#!/bin/sh\nprintf '%s\\n' \"$$\" \"$@\" > \"$0.record\"\n", true);
}

QStringList recordOf(const QString& helper) {
    QFile file(helper + QStringLiteral(".record"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(file.readAll()).split(u'\n');
}

struct Ended {
    qint64 pid = -1;
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Starts `program` and waits for it to end; the process id is the one it started under.
Ended runToEnd(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    const qint64 pid = process.processId();
    if (!process.waitForFinished(patienceMs()) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {pid, process.exitCode(), process.readAllStandardOutput(),
            process.readAllStandardError()};
}

QString claimPath() {
    return InstanceKey::file(QStringLiteral("window"), Paths::support(), QStringLiteral(".lock"));
}

std::string encoded(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The name the system lists for a process, and the file it runs.
QByteArray commOf(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll() : QByteArray();
}
QString exeNameOf(qint64 pid) {
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
}

// The real window program, started offscreen as the player starts Cartwheel, without an
// emulator on the PATH, in `home`; killed when this goes.
class RealWindow {
public:
    explicit RealWindow(const QString& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(home);
        m_process.start(builtProgram(QStringLiteral("cartwheel")), {});
    }
    ~RealWindow() {
        m_process.kill();
        m_process.waitForFinished(-1);
    }
    RealWindow(const RealWindow&) = delete;
    RealWindow& operator=(const RealWindow&) = delete;

    // Waits until `file` exists; false when the program ended first.
    bool runsUntil(const QString& file) {
        if (!m_process.waitForStarted(patienceMs())) return false;
        const bool seen = waitUntil(
            [&] { return QFileInfo::exists(file) || m_process.state() == QProcess::NotRunning; },
            "the window to write its file");
        return seen && m_process.state() == QProcess::Running;
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

} // namespace

class TestWindowProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
#ifdef Q_OS_MACOS
        QSKIP("The bundle's program holds the window itself");
#endif
        useTestApplicationNames();
    }

    // Stand-ins for both helpers in `place`; an installed layout also has decoys beside
    // `cartwheel` that fail, since the helpers folder comes first.
    void theStarterHandsTheProcessOn_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("helper");
        const QString rom = QStringLiteral("a ROM with spaces.z64");
        for (const QString& place : {kInstalled, kBuilt}) {
            const QByteArray where = place == kInstalled ? "installed" : "built";
            QTest::addRow("%s: no arguments", where.constData())
                << place << QStringList() << kWindow;
            QTest::addRow("%s: a command", where.constData())
                << place << QStringList{QStringLiteral("status"), QStringLiteral("--json")} << kCli;
            QTest::addRow("%s: the window's options", where.constData())
                << place << QStringList{QStringLiteral("--fullscreen"), rom} << kCli;
            QTest::addRow("%s: one empty argument", where.constData())
                << place << QStringList{QString()} << kCli;
        }
    }
    void theStarterHandsTheProcessOn() {
        QFETCH(QString, place);
        QFETCH(QStringList, arguments);
        QFETCH(QString, helper);
        QTemporaryDir prefix;
        const QString cartwheel = copyStarter(prefix);
        QVERIFY(!cartwheel.isEmpty());
        for (const QString& name : {kWindow, kCli}) {
            QVERIFY(writeRecorder(prefix.filePath(place + u'/' + name)));
            if (place == kInstalled)
                QVERIFY(writeProgram(prefix.filePath(kBuilt + u'/' + name), "#!/bin/sh\nexit 3\n",
                                     true));
        }

        const Ended ended = runToEnd(cartwheel, arguments);
        QCOMPARE(ended.code, 0);
        QCOMPARE(ended.err, QByteArray());
        const QString chosen = prefix.filePath(place + u'/' + helper);
        QCOMPARE(recordOf(chosen),
                 QStringList{QString::number(ended.pid)} + arguments + QStringList{QString()});
        const QString other = prefix.filePath(place + u'/' + (helper == kWindow ? kCli : kWindow));
        QVERIFY(!QFileInfo::exists(other + QStringLiteral(".record")));
    }

    // The real command-line program, reached through the starter, becomes the window's program
    // for arguments that ask for the window ("Open with": an existing file alone), from the
    // helpers folder where it is installed itself and from beside it in the build tree.
    void theCommandLineHandsTheWindowOn_data() {
        QTest::addColumn<QString>("place");
        QTest::newRow("installed") << kInstalled;
        QTest::newRow("built") << kBuilt;
    }
    void theCommandLineHandsTheWindowOn() {
        QFETCH(QString, place);
        QTemporaryDir prefix;
        const QString cartwheel = copyStarter(prefix);
        QVERIFY(!cartwheel.isEmpty());
        QVERIFY(copyBuilt(kCli, prefix.filePath(place + u'/' + kCli)));
        const QString window = prefix.filePath(place + u'/' + kWindow);
        QVERIFY(writeRecorder(window));
        const QString rom = prefix.filePath(QStringLiteral("a ROM with spaces.z64"));
        QVERIFY(writeProgram(rom, "rom", false));

        for (const QStringList& arguments :
             {QStringList{QStringLiteral("--fullscreen"), rom}, QStringList{rom}}) {
            const Ended ended = runToEnd(cartwheel, arguments);
            QCOMPARE(ended.code, 0);
            QCOMPARE(ended.err, QByteArray());
            QCOMPARE(recordOf(window),
                     QStringList{QString::number(ended.pid)} + arguments + QStringList{QString()});
        }
    }

    // `realCli`: the built command-line program stands beside the starter, so the window's
    // program is the one it fails to become.
    void aMissingOrBrokenHelperIsSaidInOneSentence_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("realCli");
        QTest::addColumn<QString>("helper");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("error");
        const QStringList none;
        const QStringList version{QStringLiteral("--version")};
        const QStringList fullscreen{QStringLiteral("--fullscreen")};
        QTest::newRow("window's program missing") << none << false << kWindow << false << ENOENT;
        QTest::newRow("window's program cannot run") << none << false << kWindow << true << EACCES;
        QTest::newRow("command-line program missing")
            << version << false << kCli << false << ENOENT;
        QTest::newRow("command-line program cannot run")
            << version << false << kCli << true << EACCES;
        QTest::newRow("window's program missing, from the command line")
            << fullscreen << true << kWindow << false << ENOENT;
        QTest::newRow("window's program cannot run, from the command line")
            << fullscreen << true << kWindow << true << EACCES;
    }
    void aMissingOrBrokenHelperIsSaidInOneSentence() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, realCli);
        QFETCH(QString, helper);
        QFETCH(bool, present);
        QFETCH(int, error);
        QTemporaryDir prefix;
        const QString cartwheel = copyStarter(prefix);
        QVERIFY(!cartwheel.isEmpty());
        if (realCli) QVERIFY(copyBuilt(kCli, prefix.filePath(QStringLiteral("bin/") + kCli)));
        const QString broken = prefix.filePath(QStringLiteral("bin/") + helper);
        if (present) QVERIFY(writeProgram(broken, "#!/bin/sh\nexit 0\n", false));

        const Ended ended = runToEnd(cartwheel, arguments);
        QCOMPARE(ended.code, 1);
        QCOMPARE(ended.out, QByteArray());
        const std::string sentence = helper == kWindow
                                         ? EntryTexts::windowProgramFailed(encoded(broken), error)
                                         : EntryTexts::commandProgramFailed(encoded(broken), error);
        QCOMPARE(ended.err, QByteArray::fromStdString(sentence) + '\n');
    }

    // The real window program, started as the player starts Cartwheel, keeps the process's
    // name: system monitors and `pgrep cartwheel` still find it.
    void theWindowKeepsTheProgramName() {
        TestHome home;
        RealWindow window(home.path());
        // The window claims its support folder after it has named itself.
        QVERIFY(window.runsUntil(claimPath()));
        QCOMPARE(exeNameOf(window.pid()), kWindow);
        QCOMPARE(commOf(window.pid()), QByteArray("cartwheel\n"));
    }

    // Every QML file of the window is compiled into the program: a start compiles none from
    // source and so writes nothing into Qt's cache of compiled files in the player's home.
    void theWindowCompilesNoQmlAtStart() {
        TestHome home;
        RealWindow window(home.path());
        // Later launches are listened for once the window's QML has loaded.
        QVERIFY(window.runsUntil(WindowHandoff::serverName(Paths::support())));
        QStringList compiled;
        QDirIterator files(home.path(), {QStringLiteral("*.qmlc")}, QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            compiled << files.next();
        QCOMPARE(compiled, QStringList());
    }

    // Without any home folder (no HOME, and an account the password database does not know)
    // every route says so in one sentence on standard error and exits 1, writing nothing: a
    // command at once, and the window where no display can show it.
    void withoutAHomeNothingIsWritten_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("display");
        QTest::newRow("a command") << QStringList{QStringLiteral("status")} << true;
        QTest::newRow("the window, without a display") << QStringList() << false;
        QTest::newRow("the window's options, without a display")
            << QStringList{QStringLiteral("--fullscreen")} << false;
    }
    void withoutAHomeNothingIsWritten() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, display);
        if (::geteuid() != 0) QSKIP("Running as an account without a home needs root.");
        OpenFolder work;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : env.keys())
            if (name == QStringLiteral("HOME") || name.startsWith(QStringLiteral("XDG_")))
                env.remove(name);
        if (!display) {
            for (const char* name :
                 {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
                env.remove(QString::fromLatin1(name));
        }
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(work.dir.path());
        process.setChildProcessModifier([] {
            constexpr id_t nobodyKnown = 54321;
            if (::setgid(nobodyKnown) != 0 || ::setuid(nobodyKnown) != 0) ::_exit(99);
        });
        process.start(builtProgram(QStringLiteral("cartwheel")), arguments);
        QVERIFY(process.waitForFinished(patienceMs()));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardError(), Texts::noHomeFolder.toLocal8Bit() + '\n');
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        QCOMPARE(work.entries(), QStringList());
    }

    // With a display, the window shows the sentence: a screen reader reads it there, its Quit
    // ends the program with status 1, and nothing was written (homeless-window.sh, as an
    // account whose home is "/", which is none).
    void withoutAHomeTheWindowSaysSo_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("the window") << QStringList();
        QTest::newRow("the window's options, through the command line")
            << QStringList{QStringLiteral("--fullscreen")};
    }
    void withoutAHomeTheWindowSaysSo() {
        QFETCH(QStringList, arguments);
        OpenFolder work;
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(QStringLiteral("bash"),
                    QStringList{QStringLiteral(QT_TESTCASE_SOURCEDIR "/entry/homeless-window.sh"),
                                Texts::noHomeFolder, work.dir.path(),
                                builtProgram(QStringLiteral("cartwheel"))} +
                        arguments);
        QVERIFY(check.waitForFinished(patienceMs() * 2));
        const QByteArray said = check.readAll();
        if (check.exitCode() == 77) QSKIP(said.trimmed().split('\n').last().constData());
        QVERIFY2(check.exitCode() == 0, said.constData());
        QCOMPARE(work.entries(), QStringList());
    }

    // So does the real command-line program, caught while it waits for a release list that
    // never comes.
    void theCommandLineKeepsTheProgramName() {
        TestHome home;
        FakeServer github;
        QVERIFY(github.start());
        FakeServer::Response stalled;
        stalled.body = QByteArray(1024, '{');
        stalled.stallAfter = 0;
        github.on("GET", kLinuxReleaseListPath, stalled);
        Cartwheel cli(home, nullptr);
        cli.env.insert(QStringLiteral("CARTWHEEL_GITHUB_API"),
                       github.url(QString()).adjusted(QUrl::RemovePath).toString());
        cli.process.setProcessEnvironment(cli.env);
        cli.start({QStringLiteral("check-update")});
        const auto stop = qScopeGuard([&] {
            cli.process.kill();
            cli.process.waitForFinished(-1);
        });
        WAIT_VERIFY(!github.requests().isEmpty() || cli.process.state() == QProcess::NotRunning);
        QCOMPARE(cli.process.state(), QProcess::Running);
        QCOMPARE(exeNameOf(cli.process.processId()), kCli);
        QCOMPARE(commOf(cli.process.processId()), QByteArray("cartwheel\n"));
    }
};

QTEST_GUILESS_MAIN(TestWindowProgram)
#include "tst_windowprogram.moc"
