// One process at a time on the support folder: while another process holds the lock, every
// command that would change the support folder or the settings fails at once and touches
// nothing; commands that only read carry on; a lock left by a process that is gone is taken
// over; and two homes never share a lock.
#include "DiskState.h"
#include "FakeAres.h"
#include "FakeServices.h"
#include "ModelWait.h"
#include "RomFixture.h"
#include "RunTask.h"
#include "TestHome.h"
#include "app/AppModel.h"
#include "app/SupportFolderLock.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "platform/FileLock.h"
#include "platform/InstanceKey.h"
#include "platform/ProcessIdentity.h"
#include "platform/Settings.h"
#include "support/Patience.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <unistd.h>

using Stage = AppModel::Stage;

namespace {

const char* const kHoldVariable = "CARTWHEEL_TEST_HOLD_SUPPORT_LOCK";
const QString kBusy = QStringLiteral(
    "Cartwheel is busy in another window or command. Wait for it to finish, then try again.");
const QString kAresRunning = QStringLiteral("Ares is running. Quit it, then try again.");
const QString kAresAlreadyRunning =
    QStringLiteral("Ares is already running. Quit it before you start another game.");

// This test program started again as another process that takes the lock for the support
// folder of the home it inherits ("look" in the variable: as a command that only looks), says
// so, and keeps it until its input closes, or until it reads a line "N": then it holds on for N
// more milliseconds, as a command that only looks holds the lock for a moment.
int holdLockUntilInputEnds(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool look = qgetenv(kHoldVariable) == "look";
    const SupportFolderLock lock = SupportFolderLock::tryTake(
        look ? SupportFolderLock::Hold::Look : SupportFolderLock::Hold::Change);
    std::cout << (lock ? "held" : "busy") << std::endl;
    std::string line;
    if (std::getline(std::cin, line) && !line.empty()) ::usleep(useconds_t(std::stoi(line)) * 1000);
    return 0;
}

class OtherProcess {
public:
    // Starts the holder in the current test home; false unless it took the lock. `look`: held
    // as a command that only looks.
    [[nodiscard]] bool start(bool look = false) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kHoldVariable),
                   look ? QStringLiteral("look") : QStringLiteral("1"));
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), QStringList());
        if (!m_process.waitForStarted(patienceMs())) return false;
        if (!waitUntil([&] { return m_process.canReadLine(); }, "the holder to take the lock"))
            return false;
        return m_process.readLine() == "held\n";
    }
    // Lets go by itself `ms` from now.
    void letGoAfter(int ms) {
        m_process.write(QByteArray::number(ms) + '\n');
        m_process.waitForBytesWritten(patienceMs()); // sent before this thread blocks
    }
    void release() {
        m_process.closeWriteChannel();
        m_process.waitForFinished(5000);
    }
    // Gone without letting go: its lock file stays behind.
    void killHard() {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000);
    }
    qint64 pid() const { return m_process.processId(); }
    ~OtherProcess() {
        if (m_process.state() != QProcess::NotRunning) release();
    }

private:
    QProcess m_process;
};

// A machine with everything in place: a managed emulator, the game, an update waiting to be
// confirmed, and the player's own copy of ares lying in an Applications folder.
struct Machine {
    FakeAres ares;
    QString ownAres;
    QString rom;
    void build(const TestHome& home) {
        ares = makeFakeAres(Paths::inSupport(Paths::aresName));
        makeFakeAres(Paths::inSupport(Paths::aresOldName));
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);
        ownAres = makeFakeAres(home.path() + QStringLiteral("/Applications")).bundle;
        rom = home.path() + QStringLiteral("/other.z64");
        makeRom(rom, kGoodRomSize);
    }
    // What a command could change: the support folder and the settings.
    QStringList state() const {
        return treeOf(Paths::support())
               << QStringLiteral("own=") + Settings::externalAresPath().value_or(QString())
               << QStringLiteral("fullscreen=%1").arg(Settings::fullscreen());
    }
};

using Command = std::function<void(AppModel&, const Machine&)>;

// Makes `folder` refuse new files: permission bits for a user, the immutable flag for root, who
// ignores permission bits. Gives back how to undo it, or none when neither refuses here.
std::optional<std::function<void()>> refuseWrites(const QString& folder) {
    const auto refuses = [&] {
        QFile probe(folder + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly)) return true;
        probe.close();
        probe.remove();
        return false;
    };
    if (::geteuid() == 0) {
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0) {
            std::function<void()> undo = [folder] {
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
            };
            if (refuses()) return undo;
            undo();
        }
        return std::nullopt;
    }
    const auto permissions = QFile::permissions(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    std::function<void()> undo = [folder, permissions] {
        QFile::setPermissions(folder, permissions);
    };
    if (refuses()) return undo;
    undo();
    return std::nullopt;
}

} // namespace

class TestSupportLock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    void changingCommandsFailAtOnceWhileHeld_data() {
        QTest::addColumn<QString>("command");
        for (const char* name : {"play", "open a ROM", "add the game file", "install an update",
                                 "use that one", "download instead", "use-ares", "reset"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void changingCommandsFailAtOnceWhileHeld() {
        QFETCH(QString, command);
        const std::map<QString, Command> commands{
            {"play", [](AppModel& m, const Machine&) { m.start(); }},
            {"open a ROM", [](AppModel& m, const Machine& w) { m.openROMFile(w.rom); }},
            {"add the game file", [](AppModel& m, const Machine& w) { m.addGameFile(w.rom); }},
            {"install an update",
             [](AppModel& m, const Machine&) {
                 m.installUpdate(AresRelease{QStringLiteral("v999"), QStringLiteral("a.zip"),
                                             QUrl(QStringLiteral("http://127.0.0.1:1/a.zip")),
                                             1000});
             }},
            {"use that one", [](AppModel& m, const Machine& w) { m.useExistingAres(w.ownAres); }},
            {"download instead",
             [](AppModel& m, const Machine&) { m.downloadInsteadOfExternal(); }},
            {"use-ares", [](AppModel& m, const Machine& w) { m.adoptAres(w.ownAres); }},
            {"reset", [](AppModel& m, const Machine&) { m.reset(); }},
        };
        TestHome home;
        Machine machine;
        machine.build(home);
        const QStringList before = machine.state();
        OtherProcess other;
        QVERIFY(other.start());

        AppModel model;
        commands.at(command)(model, machine);

        QCOMPARE(model.errorMessage().value_or(QString()), kBusy);
        QVERIFY2(model.errorDetails().contains(QString::number(other.pid())),
                 qPrintable(model.errorDetails()));
        QCOMPARE(model.stage(), Stage::Idle);
        // Nothing goes on behind the refusal: no command is pending, no emulator was started.
        QVERIFY(runTask(model.finished(), 0).finished);
        QCOMPARE(model.launcher().lastProcessId(), 0);
        QVERIFY(!machine.ares.ran());
        QCOMPARE(machine.state(), before);

        // Once the other process is done, the same command goes through.
        other.release();
        AppModel later;
        commands.at(command)(later, machine);
        QVERIFY(later.errorMessage() != kBusy);
        QVERIFY(waitForStage(later, Stage::Idle));
    }

    void readingCommandsCarryOnWhileHeld() {
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        world.apply();
        Machine machine;
        machine.build(home);
        OtherProcess other;
        QVERIFY(other.start());

        AppModel model; // the window's start-up
        QVERIFY(model.setupDone());
        model.checkForUpdate();
        WAIT_VERIFY(model.updateOffer().has_value());
        QVERIFY(!model.errorMessage());
        // The toggle's setting is written whoever works on the support folder.
        model.setFullscreen(true);
        QVERIFY(Settings::fullscreen());
    }

    void aStaleLockIsTakenOver() {
        TestHome home;
        Machine machine;
        machine.build(home);
        OtherProcess other;
        QVERIFY(other.start());
        other.killHard();
        QVERIFY(QFileInfo::exists(SupportFolderLock::path()));

        AppModel model;
        model.reset();
        QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
    }

    // A command that only looks holds the lock for a moment: a change waits for it, up to a
    // limit; a change never waits for another change, and a look never waits at all.
    void aChangeWaitsOnlyForALook() {
        TestHome home;
        QElapsedTimer clock;
        {
            OtherProcess looking;
            QVERIFY(looking.start(true));
            QCOMPARE(SupportFolderLock::tryTake(SupportFolderLock::Hold::Look).state(),
                     SupportFolderLock::State::Busy);
            // The look ends while the change waits: far inside the change's limit, however
            // slowly the holder wakes.
            looking.letGoAfter(200);
            QVERIFY(SupportFolderLock::tryTake(SupportFolderLock::Hold::Change));
        }
        OtherProcess changing;
        QVERIFY(changing.start());
        clock.start();
        const SupportFolderLock lock = SupportFolderLock::tryTake(SupportFolderLock::Hold::Change);
        QCOMPARE(lock.state(), SupportFolderLock::State::Busy);
        QVERIFY(clock.elapsed() < SupportFolderLock::kLookWaitMs);
        QVERIFY2(lock.why().contains(QString::number(changing.pid())), qPrintable(lock.why()));
    }

    // Whoever holds the lock wrote its note: what the busy details quote of it stays on a line
    // of its own and reads in its order.
    void theHoldersNoteIsQuotedOnOneLine() {
        TestHome home;
        QVERIFY(InstanceKey::ensureFolder());
        FileLock holder = FileLock::tryTake(SupportFolderLock::path());
        QVERIFY(holder);
        QVERIFY(holder.writeInfo("pid=" + QByteArray::number(QCoreApplication::applicationPid()) +
                                 "\napp=cart\u202Ewheel\rEmulator: /evil\nhost=box\u2028x\n"
                                 "hold=change\n"));
        const SupportFolderLock lock = SupportFolderLock::tryTake(SupportFolderLock::Hold::Change);
        QCOMPARE(lock.state(), SupportFolderLock::State::Busy);
        QVERIFY2(lock.why().contains(QStringLiteral("cart")), qPrintable(lock.why()));
        for (const char16_t hazard : {u'\r', u'\n', u'\u202E', u'\u2028'})
            QVERIFY2(!lock.why().contains(QChar(hazard)), qPrintable(lock.why()));
    }

    // The emulator recorded beside the lock keeps changes away while it runs, and only while
    // that very process runs.
    void anEmulatorRecordCountsWhileItsProcessRuns_data() {
        // {running}: a process that runs, {mark}: its start mark, {ended}: one that has ended.
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("refused");
        QTest::newRow("running") << QStringLiteral("pid={running}\nstart={mark}\n") << true;
        QTest::newRow("running, the platform gave no mark")
            << QStringLiteral("pid={running}\n") << true;
        QTest::newRow("ended") << QStringLiteral("pid={ended}\nstart={mark}\n") << false;
        QTest::newRow("its id now used by another process")
            << QStringLiteral("pid={running}\nstart=1\n") << false;
        QTest::newRow("garbage") << QStringLiteral("\x01\x02pid=\n") << false;
    }
    void anEmulatorRecordCountsWhileItsProcessRuns() {
        QFETCH(QString, record);
        QFETCH(bool, refused);
        TestHome home;
        Machine machine;
        machine.build(home);
        const QStringList before = machine.state();
        QProcess running;
        running.start(QStringLiteral("/bin/sleep"),
                      {QStringLiteral("infinity")}); // until the test stops it
        QVERIFY(running.waitForStarted());
        const auto stopRunning = qScopeGuard([&] {
            running.kill();
            running.waitForFinished();
        });
        QProcess ended;
        ended.start(QStringLiteral("/bin/true"), QStringList());
        QVERIFY(ended.waitForStarted());
        const qint64 endedPid = ended.processId();
        QVERIFY(ended.waitForFinished());
        const QByteArray mark = ProcessIdentity::startMark(running.processId());
        QVERIFY(!mark.isEmpty());
        QVERIFY(InstanceKey::ensureFolder());
        QVERIFY(writeFile(
            SupportFolderLock::emulatorRecordPath(),
            record.replace(QStringLiteral("{running}"), QString::number(running.processId()))
                .replace(QStringLiteral("{mark}"), QString::fromLatin1(mark))
                .replace(QStringLiteral("{ended}"), QString::number(endedPid))
                .toUtf8()));

        AppModel model;
        model.reset();
        if (refused) {
            QCOMPARE(model.errorMessage().value_or(QString()), kAresRunning);
            QVERIFY(model.errorDetails().contains(QString::number(running.processId())));
            QCOMPARE(machine.state(), before);
            model.start();
            QCOMPARE(model.errorMessage().value_or(QString()), kAresAlreadyRunning);
            QVERIFY(!machine.ares.ran());
            QVERIFY(QFileInfo::exists(SupportFolderLock::emulatorRecordPath()));
        } else {
            QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));
            QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
            QVERIFY(!QFileInfo::exists(SupportFolderLock::emulatorRecordPath()));
        }
    }

    void separateHomesNeverShareALock() {
        TestHome first;
        OtherProcess other;
        QVERIFY(other.start());
        const QString firstLock = SupportFolderLock::path();
        {
            TestHome second;
            QVERIFY(SupportFolderLock::path() != firstLock);
            QVERIFY(!SupportFolderLock::path().startsWith(Paths::support()));
            QVERIFY(SupportFolderLock::tryTake());
        }
        QCOMPARE(SupportFolderLock::tryTake().state(), SupportFolderLock::State::Busy);
    }

    // A lock that cannot be made is not reported as a busy folder, and nothing is changed.
    void aLockThatCannotBeMadeChangesNothing() {
        TestHome home;
        Machine machine;
        machine.build(home);
        const QStringList before = machine.state();
        const QString folder = InstanceKey::folder();
        QVERIFY(InstanceKey::ensureFolder());
        const auto undo = refuseWrites(folder);
        if (!undo) QSKIP("this file system lets this user write anywhere");

        AppModel model;
        model.reset();
        (*undo)();
        QCOMPARE(model.errorMessage().value_or(QString()),
                 QStringLiteral("Cartwheel could not create its lock file, so nothing was "
                                "changed."));
        QVERIFY(model.errorDetails().contains(folder));
        QCOMPARE(machine.state(), before);
    }

    // The play flow holds the lock from its first step until the emulator it started has ended:
    // while it downloads others are told it is busy, while the emulator runs that Ares runs.
    void aFlowHoldsTheLockUntilTheEmulatorEnds() {
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        ReplyGate& archive = world.holdArchive();
        world.apply();
        QDir().mkpath(Paths::support());
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);
        AppModel playing;
        AppModel other;

        playing.start({}, false);
        QVERIFY(waitForStage(playing, Stage::GettingAres));
        other.reset();
        QCOMPARE(other.errorMessage().value_or(QString()), kBusy);
        QVERIFY(QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));

        archive.open();
        QVERIFY(waitForStage(playing, Stage::Playing));
        other.reset();
        QCOMPARE(other.errorMessage().value_or(QString()), kAresRunning);
        QVERIFY(other.errorDetails().contains(QString::number(playing.launcher().lastProcessId())));
        other.start();
        QCOMPARE(other.errorMessage().value_or(QString()), kAresAlreadyRunning);
        QCOMPARE(other.stage(), Stage::Idle);
        QVERIFY(QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));

        world.endEmulator();
        QVERIFY(waitForStage(playing, Stage::Idle));
        QVERIFY(SupportFolderLock::tryTake());
        QVERIFY(!QFileInfo::exists(SupportFolderLock::emulatorRecordPath()));
    }

    // The judging of a run that ends while another process works on the support folder is left
    // for later: the set-aside copy is neither discarded nor put back, and the next run that
    // ends with the folder free is judged as usual.
    void aRunEndingWhileHeldLeavesTheOldCopy_data() {
        QTest::addColumn<bool>("normalRun");
        QTest::newRow("normal run") << true;
        QTest::newRow("failed first run after an update") << false;
    }
    void aRunEndingWhileHeldLeavesTheOldCopy() {
        QFETCH(bool, normalRun);
        const LaunchResult result =
            normalRun ? LaunchResult{0, 5.0, QString()} : LaunchResult{1, 0.5, QStringLiteral("x")};
        TestHome home;
        Machine machine;
        machine.build(home);
        const QStringList before = treeOf(Paths::support());
        AppModel model;
        {
            OtherProcess other;
            QVERIFY(other.start());
            model.didExit(result, true, AresInstaller::installedProgram());
            QCOMPARE(treeOf(Paths::support()), before);
            QCOMPARE(model.stage(), Stage::Idle);
            if (!normalRun) QVERIFY(!model.errorMessage()->contains(QStringLiteral("put back")));
        }
        model.didExit(result, true, AresInstaller::installedProgram());
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
        if (!normalRun) QVERIFY(model.errorMessage()->contains(QStringLiteral("put back")));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kHoldVariable)) return holdLockUntilInputEnds(argc, argv);
    QCoreApplication app(argc, argv);
    TestSupportLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_supportlock.moc"
