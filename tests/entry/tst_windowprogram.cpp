// `cartwheel` opens the window by becoming the window's program: the same process with the same
// arguments, found in the helpers folder when installed and beside it when built, and one clear
// sentence when that program is missing or cannot run.
#include "TestHome.h"
#include "entry/EntryTexts.h"
#include "install/Paths.h"
#include "platform/InstanceKey.h"
#include "support/Patience.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

namespace {

QString builtProgram(const QString& name) {
    return QCoreApplication::applicationDirPath() + u'/' + name;
}

// A copy of the built `cartwheel` in `prefix`/bin, which finds no window program of the build.
QString copyCartwheel(const QString& prefix) {
    const QString bin = prefix + QStringLiteral("/bin");
    QDir().mkpath(bin);
    const QString copy = bin + QStringLiteral("/cartwheel");
    if (!QFile::copy(builtProgram(QStringLiteral("cartwheel")), copy)) return {};
    return copy;
}

bool writeProgram(const QString& path, const QByteArray& text, bool executable) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return false;
    file.close();
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    return file.setPermissions(executable ? permissions | QFileDevice::ExeOwner : permissions);
}

struct Ended {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Ended runToEnd(QProcess& process) {
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QString claimPath() {
    return InstanceKey::file(QStringLiteral("window"), Paths::support(), QStringLiteral(".lock"));
}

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

    void aMissingOrBrokenWindowProgramIsSaidInOneSentence_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("error");
        QTest::newRow("missing") << false << ENOENT;
        QTest::newRow("cannot run") << true << EACCES;
    }
    void aMissingOrBrokenWindowProgramIsSaidInOneSentence() {
        QFETCH(bool, present);
        QFETCH(int, error);
        QTemporaryDir prefix;
        const QString cartwheel = copyCartwheel(prefix.path());
        QVERIFY(!cartwheel.isEmpty());
        const QString window = prefix.path() + QStringLiteral("/bin/cartwheel-window");
        if (present) QVERIFY(writeProgram(window, "#!/bin/sh\nexit 0\n", false));

        QProcess process;
        process.start(cartwheel, {});
        const Ended ended = runToEnd(process);
        QCOMPARE(ended.code, 1);
        QCOMPARE(ended.out, QByteArray());
        QCOMPARE(QString::fromLocal8Bit(ended.err),
                 EntryTexts::windowProgramFailed(window, error) + u'\n');
    }

    // The stand-in writes down its process id and its arguments.
    void theWindowProgramTakesOverTheProcess_data() {
        QTest::addColumn<QString>("place");
        QTest::newRow("installed: the helpers folder") << QStringLiteral("libexec/cartwheel");
        QTest::newRow("built: beside it") << QStringLiteral("bin");
    }
    void theWindowProgramTakesOverTheProcess() {
        QFETCH(QString, place);
        QTemporaryDir prefix;
        const QString cartwheel = copyCartwheel(prefix.path());
        QVERIFY(!cartwheel.isEmpty());
        QVERIFY(writeProgram(prefix.path() + u'/' + place + QStringLiteral("/cartwheel-window"),
                             "#!/bin/sh\nprintf '%s\\n' \"$$\" \"$@\" > \"$0.record\"\n", true));
        const QString written =
            prefix.path() + u'/' + place + QStringLiteral("/cartwheel-window.record");

        // "Open with": an existing file alone opens the window.
        const QString rom = prefix.filePath(QStringLiteral("a ROM with spaces.z64"));
        QVERIFY(writeProgram(rom, "rom", false));
        const QStringList arguments{QStringLiteral("--fullscreen"), rom};
        QProcess process;
        process.start(cartwheel, arguments);
        const qint64 pid = process.processId();
        const Ended ended = runToEnd(process);
        QCOMPARE(ended.code, 0);
        QCOMPARE(ended.err, QByteArray());
        QFile file(written);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(written));
        const QStringList lines = QString::fromLocal8Bit(file.readAll()).split(u'\n');
        QCOMPARE(lines, QStringList{QString::number(pid)} + arguments + QStringList{QString()});
    }

    // The real window program, started as the player starts Cartwheel, keeps the process's
    // name: system monitors and `pgrep cartwheel` still find it.
    void theWindowKeepsTheProgramName() {
        TestHome home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess window;
        window.setProcessEnvironment(env);
        window.setWorkingDirectory(home.path());
        window.start(builtProgram(QStringLiteral("cartwheel")), {});
        QVERIFY(window.waitForStarted(-1));
        const auto stop = qScopeGuard([&] {
            window.kill();
            window.waitForFinished(-1);
        });
        // The window claims its support folder after it has named itself.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return QFileInfo::exists(claimPath()) || window.state() == QProcess::NotRunning;
            },
            kUntilDone));
        QCOMPARE(window.state(), QProcess::Running);
        const QString proc = QStringLiteral("/proc/%1").arg(window.processId());
        QCOMPARE(QFileInfo(QFile::symLinkTarget(proc + QStringLiteral("/exe"))).fileName(),
                 QStringLiteral("cartwheel-window"));
        QFile comm(proc + QStringLiteral("/comm"));
        QVERIFY(comm.open(QIODevice::ReadOnly));
        QCOMPARE(comm.readAll(), QByteArray("cartwheel\n"));
    }
};

QTEST_GUILESS_MAIN(TestWindowProgram)
#include "tst_windowprogram.moc"
