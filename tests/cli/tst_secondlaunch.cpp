// One window per support folder: a later launch brings the running window to the front, hands
// it the ROM it was given, and exits 0 without touching anything; the window plays that ROM, or
// refuses it while it is busy, and the later launch then says why and exits 1.
#include "DiskState.h"
#include "FakeAres.h"
#include "FakeServices.h"
#include "ModelWait.h"
#include "RomFixture.h"
#include "TestHome.h"
#include "app/SupportFolderLock.h"
#include "install/Paths.h"
#include "platform/InstanceKey.h"
#include "platform/WindowHandoff.h"
#include "support/Patience.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <csignal>

namespace {

const char kGarbage[] = "\xff\x00 not a claim\n";
const QString kBusy = QStringLiteral(
    "Cartwheel is busy in another window or command. Wait for it to finish, then try again.");
const QString kAresAlreadyRunning =
    QStringLiteral("Ares is already running. Quit it before you start another game.");

QString claimPath() {
    return InstanceKey::file(QStringLiteral("window"), Paths::support(), QStringLiteral(".lock"));
}

// The ROM of the fake emulator's last run; empty before it has run.
QString playedRom(const FakeAres& ares) {
    const QStringList arguments = ares.recordedArguments();
    return arguments.isEmpty() ? QString() : arguments.last();
}

void stop(const FakeAres& ares) {
    if (const auto pid = ares.ran() ? ares.pid() : std::nullopt) ::kill(-pid_t(*pid), SIGKILL);
}

// The cartwheel program, started in the test's home with no display but an offscreen one.
class Launch {
public:
    Launch(const TestHome& home, const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cartwheel"),
                      arguments);
    }
    ~Launch() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished();
    }
    // Waits with the event loop turning, so a window handoff in this process can answer.
    int finish() {
        if (!waitUntil([&] { return process.state() == QProcess::NotRunning; },
                       "the later cartwheel to exit"))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
    QProcess process;
};

} // namespace

class TestSecondLaunch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    // This test process plays the window that runs already.
    void aLaterLaunchHandsOverAndLeaves_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("forwarded"); // relative to the home
        QTest::newRow("no ROM: to the front only") << QStringList{} << QString();
        QTest::newRow("a ROM, named relative to its folder")
            << QStringList{QStringLiteral("some game.z64")} << QStringLiteral("some game.z64");
    }
    void aLaterLaunchHandsOverAndLeaves() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, forwarded);
        TestHome home;
        makeRom(home.path() + QStringLiteral("/some game.z64"), kGoodRomSize);
        WindowHandoff first(Paths::support());
        QCOMPARE(first.claim(), WindowHandoff::Claim::Taken);
        QStringList requests;
        QVERIFY(first.listen([&](const QString& rom) -> std::optional<QString> {
            requests << rom;
            return std::nullopt;
        }));

        Launch later(home, arguments);
        QCOMPARE(later.finish(), 0);
        QCOMPARE(later.process.readAllStandardError(), QByteArray());
        QCOMPARE(requests,
                 QStringList{forwarded.isEmpty() ? QString() : home.path() + u'/' + forwarded});
        // Nothing of its own: no support folder, no settings, no support-folder lock.
        QVERIFY(!QFileInfo::exists(Paths::support()));
        QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/.config/Cartwheel")));
        QVERIFY(!QFileInfo::exists(SupportFolderLock::path()));
    }

    void aLaterLaunchWithoutAnAnsweringWindowFails() {
        TestHome home;
        WindowHandoff first(Paths::support());
        QCOMPARE(first.claim(), WindowHandoff::Claim::Taken); // claimed, but never listening
        QCOMPARE(WindowHandoff::handOver(Paths::support(), QString(), 300).outcome,
                 WindowHandoff::Reply::Outcome::NoAnswer);
    }

    // The real window: given a ROM itself, or handed one by a later launch, it plays it.
    void theWindowPlaysTheRom_data() {
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("a ROM as the only argument") << false;
        QTest::newRow("a ROM brought by a later launch") << true;
    }
    void theWindowPlaysTheRom() {
        QFETCH(bool, handedOver);
        TestHome home;
        const FakeAres ares = makeFakeAres(Paths::inSupport(Paths::aresName), {});
        const QString rom = home.path() + QStringLiteral("/mine.z64");
        makeRom(rom, kGoodRomSize);
        const QString romName = QFileInfo(rom).fileName();

        Launch window(home, handedOver ? QStringList{} : QStringList{romName});
        if (handedOver) {
            WAIT_VERIFY(QFileInfo::exists(claimPath()));
            Launch later(home, {romName});
            QCOMPARE(later.finish(), 0);
        }
        const auto playedRom = [&] {
            const QStringList arguments = ares.recordedArguments();
            return !arguments.isEmpty() && arguments.last() == rom;
        };
        WAIT_VERIFY(playedRom());
        QCOMPARE(window.process.state(), QProcess::Running);
    }

    // What a kill or a power loss leaves of a window's claim does not keep the next one away.
    void aLeftoverClaimIsTakenOver_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray(kGarbage, sizeof kGarbage - 1);
    }
    void aLeftoverClaimIsTakenOver() {
        QFETCH(QByteArray, content);
        TestHome home;
        const FakeAres ares = makeFakeAres(Paths::inSupport(Paths::aresName), {});
        const QString rom = home.path() + QStringLiteral("/mine.z64");
        makeRom(rom, kGoodRomSize);
        QVERIFY(writeFile(claimPath(), content));

        Launch window(home, {QFileInfo(rom).fileName()});
        WAIT_COMPARE(playedRom(ares), rom);
        QCOMPARE(window.process.state(), QProcess::Running);
    }

    // This test process plays the window, with the window's answer: while it plays or gets
    // Ares, a ROM handed to it is refused, here as the notice and there on standard error.
    void aRomHandedToABusyWindowIsRefused_data() {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("playing") << true << kAresAlreadyRunning;
        QTest::newRow("downloading") << false << kBusy;
    }
    void aRomHandedToABusyWindowIsRefused() {
        QFETCH(bool, playing);
        QFETCH(QString, sentence);
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        if (!playing) world.holdArchive(); // the download goes on until the model cancels it
        world.apply();
        QDir().mkpath(Paths::support());
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);
        const QString rom = home.path() + QStringLiteral("/other.z64");
        makeRom(rom, kGoodRomSize);
        const FakeAres ares =
            playing ? makeFakeAres(Paths::inSupport(Paths::aresName), {.runsUntilEnded = true})
                    : FakeAres{};
        const auto stopAres = qScopeGuard([&] { stop(ares); });
        AppModel model;
        WindowHandoff first(Paths::support());
        QCOMPARE(first.claim(), WindowHandoff::Claim::Taken);
        QVERIFY(
            first.listen([&model](const QString& handed) { return model.playHandedROM(handed); }));
        model.start({}, false);
        QVERIFY(
            waitForStage(model, playing ? AppModel::Stage::Playing : AppModel::Stage::GettingAres));
        if (playing) WAIT_VERIFY(ares.started());

        Launch later(home, {rom});
        QCOMPARE(later.finish(), 1);
        QCOMPARE(QString::fromUtf8(later.process.readAllStandardError()), sentence + u'\n');
        QCOMPARE(model.notice().value_or(QString()), sentence);
        QCOMPARE(model.stage(), playing ? AppModel::Stage::Playing : AppModel::Stage::GettingAres);
        if (playing) QCOMPARE(playedRom(ares), Paths::inSupport(Paths::gameFileName));
        // The flow ends before the model goes.
        if (playing)
            stop(ares);
        else
            model.cancelTask();
        QVERIFY(waitForStage(model, AppModel::Stage::Idle));
    }

    // An idle window whose play is refused at once reports that refusal, too: here the emulator
    // that another Cartwheel started, and which outlived it, still runs.
    void aRomHandedWhileAnotherAresRunsIsRefused() {
        TestHome home;
        const FakeAres ares = makeFakeAres(Paths::inSupport(Paths::aresName), {});
        const QString rom = home.path() + QStringLiteral("/other.z64");
        makeRom(rom, kGoodRomSize);
        QProcess elsewhere;
        elsewhere.start(QStringLiteral("/bin/sleep"),
                        {QStringLiteral("infinity")}); // until the test stops it
        QVERIFY(elsewhere.waitForStarted());
        const auto stopElsewhere = qScopeGuard([&] {
            elsewhere.kill();
            elsewhere.waitForFinished();
        });
        QVERIFY(InstanceKey::ensureFolder());
        QVERIFY(writeFile(SupportFolderLock::emulatorRecordPath(),
                          "pid=" + QByteArray::number(elsewhere.processId()) + '\n'));
        AppModel model;
        WindowHandoff first(Paths::support());
        QCOMPARE(first.claim(), WindowHandoff::Claim::Taken);
        QVERIFY(
            first.listen([&model](const QString& handed) { return model.playHandedROM(handed); }));

        Launch later(home, {rom});
        QCOMPARE(later.finish(), 1);
        QCOMPARE(QString::fromUtf8(later.process.readAllStandardError()),
                 kAresAlreadyRunning + u'\n');
        QCOMPARE(model.errorMessage().value_or(QString()), kAresAlreadyRunning);
        QVERIFY(!ares.ran());
    }

    // The same with the real window, which plays a ROM it was given.
    void theRealWindowRefusesARomWhilePlaying() {
        TestHome home;
        const FakeAres ares =
            makeFakeAres(Paths::inSupport(Paths::aresName), {.runsUntilEnded = true});
        const auto stopAres = qScopeGuard([&] { stop(ares); });
        const QString rom = home.path() + QStringLiteral("/mine.z64");
        const QString other = home.path() + QStringLiteral("/other.z64");
        makeRom(rom, kGoodRomSize);
        makeRom(other, kGoodRomSize);

        Launch window(home, {QFileInfo(rom).fileName()});
        WAIT_COMPARE(playedRom(ares), rom);
        Launch later(home, {QFileInfo(other).fileName()});
        QCOMPARE(later.finish(), 1);
        QCOMPARE(QString::fromUtf8(later.process.readAllStandardError()),
                 kAresAlreadyRunning + u'\n');
        QCOMPARE(playedRom(ares), rom);
        QCOMPARE(window.process.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestSecondLaunch)
#include "tst_secondlaunch.moc"
