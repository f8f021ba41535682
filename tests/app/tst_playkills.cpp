// A Cartwheel killed at any step of a launch, from the lock through the saves' backup to the
// emulator's start, leaves either no emulator or a guarded one: while an emulator it started
// runs, a reset is refused; when none started, nothing it left blocks the reset. The launch runs
// in a child process (this program started again with --child) that kills itself with SIGKILL
// right after step N, for N = 1, 2, ... until a run gets through every step.
#include "DiskState.h"
#include "FakeAres.h"
#include "KilledChild.h"
#include "Patience.h"
#include "RomFixture.h"
#include "SystemCallKill.h"
#include "TestHome.h"
#include "app/AppModel.h"
#include "app/Texts.h"
#include "install/Paths.h"

#include <QtTest>
#include <csignal>
#include <sys/wait.h>

namespace {

// --- The child: plays the stored game, killing itself after step `killAfter` ---

int runChild(int killAfter, const QString& stepsFile) {
    killAfterStep(killAfter, stepsFile);
    AppModel model;
    model.start();
    // Everything is here already: the flow runs to the start without waiting on anything.
    return model.stage() == AppModel::Stage::Playing ? 0 : 3;
}

// --- The parent ---

// The emulator the child started, once it runs; none once every process the child left has
// ended without becoming one. This process adopts those processes.
std::optional<qint64> emulatorLeftBehind(const FakeAres& fake) {
    // An ended process may have written its pid before it ended.
    waitUntil([&fake] { return fake.pid() || noOrphansLeft(); },
              "the emulator to start, or what the killed launch left to end");
    return fake.pid();
}

void endEmulator(qint64 pid) {
    ::kill(pid_t(pid), SIGTERM);
    int status = 0;
    while (waitpid(pid_t(pid), &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

class TestPlayKills : public QObject {
    Q_OBJECT

    // Ares in the support folder that says it runs (its pid file) and then runs until the test
    // ends it; the stored game, and a save beside it, so the launch backs it up first.
    FakeAres layOut() {
        FakeAres fake = makeFakeAres(Paths::inSupport(Paths::aresName));
        QByteArray script = "#!/bin/sh\necho $$ > '" + QFile::encodeName(fake.pidFile) +
                            "'\nexec /bin/sleep 100000\n";
        if (!writeFile(fake.program, script)) qFatal("cannot write the fake emulator");
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);
        if (!writeFile(Paths::inSupport(QStringLiteral("Rivvet64.eeprom")), "saved"))
            qFatal("cannot write the save");
        return fake;
    }

    // Kills the launch after step `killAfter`, or with `tracer` wherever it says; then checks
    // what the next command finds. Answers whether the launch was killed at all.
    bool killedLaunchLeavesAGuard(int killAfter, const QList<QByteArray>& tracer,
                                  const QString& moment) {
        TestHome home;
        const FakeAres fake = layOut();
        const QString stepsFile = home.path() + QStringLiteral("/steps.txt");

        const ChildEnd end = runThisProgramAsChild(
            {QByteArray::number(killAfter), QFile::encodeName(stepsFile)}, tracer);
        const QStringList steps = stepsLogged(stepsFile);
        const QString where =
            QStringLiteral("killed %1 (steps done: %2): ")
                .arg(moment, steps.isEmpty() ? QStringLiteral("none") : steps.join(u','));
        if (!end.killed) {
            if (end.exitCode != 0)
                QTest::qFail(qPrintable(where + "the child failed"), __FILE__, __LINE__);
            for (const QString& step :
                 {QStringLiteral("emulator started"), QStringLiteral("emulator held")})
                if (!steps.contains(step))
                    QTest::qFail(qPrintable(step + " not done"), __FILE__, __LINE__);
        }
        const std::optional<qint64> emulator = emulatorLeftBehind(fake);
        if (!end.killed && !emulator)
            QTest::qFail("the launch ended without an emulator", __FILE__, __LINE__);

        AppModel model;
        if (emulator) {
            model.reset();
            if (model.errorMessage() != Texts::aresRunning)
                QTest::qFail(qPrintable(where + model.errorMessage().value_or("no error")),
                             __FILE__, __LINE__);
            if (!QFileInfo::exists(fake.program))
                QTest::qFail(qPrintable(where + "Ares was deleted"), __FILE__, __LINE__);
            model.start();
            if (model.errorMessage() != Texts::aresAlreadyRunning)
                QTest::qFail(qPrintable(where + "a second game was not refused"), __FILE__,
                             __LINE__);
            endEmulator(*emulator);
        }
        // With no emulator left, nothing stands in the reset's way.
        model.reset();
        if (model.errorMessage() || model.notice() != Texts::resetDone ||
            QFileInfo::exists(fake.program))
            QTest::qFail(qPrintable(where + "the reset was refused: " +
                                    model.errorMessage().value_or(QString())),
                         __FILE__, __LINE__);
        return end.killed;
    }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        QVERIFY(adoptOrphans());
    }

    void killAtEveryStepOfALaunch() {
        for (int killAfter = 1;; ++killAfter) {
            QVERIFY2(killAfter < 50, "the launch never got through all its steps");
            const bool killed = killedLaunchLeavesAGuard(
                killAfter, {}, QStringLiteral("after step %1").arg(killAfter));
            if (QTest::currentTestFailed() || !killed) break;
        }
    }

    // Between the named steps too: at each call of each system call that takes the lock,
    // writes its note, makes a process or thread (the emulator's among them), or renames,
    // links or removes a file, until a run gets through.
    void killAtEverySystemCallOfALaunch_data() {
        QTest::addColumn<QByteArray>("call");
        for (const char* call : {"flock", "ftruncate", "pwrite64", "clone", "clone3", "linkat",
                                 "rename", "renameat2", "unlink", "unlinkat"})
            QTest::newRow(call) << QByteArray(call);
    }
    void killAtEverySystemCallOfALaunch() {
        QFETCH(QByteArray, call);
        if (const QString why = systemCallKillUnavailable(); !why.isEmpty()) QSKIP(qPrintable(why));
        const LeakCheckOffUnderTracer leakCheckOff;
        for (int at = 1;; ++at) {
            QVERIFY2(at < 200, "the launch never got through");
            const bool killed =
                killedLaunchLeavesAGuard(0, killAtSystemCall(call, at),
                                         QStringLiteral("at call %1 of %2").arg(at).arg(call));
            if (QTest::currentTestFailed() || !killed) break;
        }
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && isChildRun(argc, argv)) {
        useTestApplicationNames();
        return runChild(QByteArray(argv[2]).toInt(), QFile::decodeName(argv[3]));
    }
    TestPlayKills test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playkills.moc"
