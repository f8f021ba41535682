// One Cartwheel at a time on a support folder, with real processes: leftover lock files never
// jam a change, a command that only looks never makes a change fail, and while an emulator that
// Cartwheel started runs, every change is refused and the support folder stays as it was, also
// after that Cartwheel has quit.
#include "CartwheelProcess.h"
#include "DiskState.h"
#include "FakeAres.h"
#include "FakeServices.h"
#include "RomFixture.h"
#include "TestHome.h"
#include "app/SupportFolderLock.h"
#include "install/Paths.h"
#include "platform/FileLock.h"
#include "platform/InstanceKey.h"
#include "support/Patience.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

const char kGarbage[] = "\x00\xff\x13garbage\n\x80";
const QString kAresRunning = QStringLiteral("Ares is running. Quit it, then try again.\n");
const QString kAresAlreadyRunning =
    QStringLiteral("Ares is already running. Quit it before you start another game.\n");

// The fake emulator, killed with its process group when the test leaves however it leaves.
struct EmulatorGuard {
    const FakeAres& ares;
    ~EmulatorGuard() { stop(); }
    void stop() const {
        if (const auto pid = ares.pid()) ::kill(-pid_t(*pid), SIGKILL);
    }
    bool gone() const {
        const auto pid = ares.pid();
        if (!pid) return true;
        if (::kill(pid_t(*pid), 0) != 0) return true;
        // Reparented to an init that does not reap: a zombie has ended too.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(*pid));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
    }
};

// `cartwheel status --json`, started again each time it ends, until the loop is destroyed.
class StatusLoop {
public:
    StatusLoop(const TestHome& home) : m_cartwheel(home, nullptr) {
        m_cartwheel.process.setArguments({QStringLiteral("status"), QStringLiteral("--json")});
        QObject::connect(&m_cartwheel.process, &QProcess::finished, &m_cartwheel.process,
                         [this](int code) {
                             ++m_runs;
                             if (code != 0) ++m_failures;
                             m_cartwheel.process.readAll();
                             m_cartwheel.process.start();
                         });
        m_cartwheel.process.start();
    }
    ~StatusLoop() {
        m_cartwheel.process.disconnect();
        m_cartwheel.process.kill();
        m_cartwheel.process.waitForFinished();
    }
    int runs() const { return m_runs; }
    int failures() const { return m_failures; }

private:
    Cartwheel m_cartwheel;
    int m_runs = 0;
    int m_failures = 0;
};

} // namespace

class TestOneCartwheel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    // What a kill or a power loss can leave where the lock lives; none of it is a holder.
    void leftoverLockFilesAreTakenOver_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("killedHolder");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("garbage") << QByteArray(kGarbage, sizeof kGarbage - 1) << false;
        QTest::newRow("an older kind of lock")
            << QByteArray("4242\nCartwheel\nsomehost\n") << false;
        QTest::newRow("the note of a changing command that is gone")
            << QByteArray("pid=999999\napp=Cartwheel\nhost=h\nhold=change\n") << false;
        QTest::newRow("a play killed while it downloads") << QByteArray() << true;
    }
    void leftoverLockFilesAreTakenOver() {
        QFETCH(QByteArray, content);
        QFETCH(bool, killedHolder);
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        world.holdArchive(); // a play stays in its download until it is killed
        Cartwheel cartwheel(home, &world);
        QVERIFY(InstanceKey::ensureFolder());
        if (killedHolder) {
            cartwheel.start({QStringLiteral("play")});
            WAIT_VERIFY(cartwheel.process.canReadLine());
            QCOMPARE(cartwheel.process.readLine(), QByteArray("Getting Ares\n"));
            cartwheel.process.kill();
            QVERIFY(cartwheel.process.waitForFinished());
            QVERIFY(QFileInfo(SupportFolderLock::path()).size() > 0);
        } else {
            QVERIFY(writeFile(SupportFolderLock::path(), content));
        }
        QDir().mkpath(Paths::support());
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);

        Run run = cartwheel({QStringLiteral("reset"), QStringLiteral("--yes")});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        const QString rom = home.path() + QStringLiteral("/game.z64");
        makeRom(rom, kGoodRomSize);
        run = cartwheel({QStringLiteral("add-game"), rom});
        QVERIFY2(run.code == 0, qPrintable(run.err));
    }

    // The recovery step of `status` holds the lock for a moment; a change that meets it waits.
    void lookingNeverMakesAChangeFail() {
        TestHome home;
        const QString rom = home.path() + QStringLiteral("/game.z64");
        makeRom(rom, kGoodRomSize);
        Cartwheel adder(home, nullptr);
        QVERIFY(adder({QStringLiteral("status")}).code == 0); // the folders exist from here on

        StatusLoop first(home);
        StatusLoop second(home);
        WAIT_VERIFY(first.runs() > 0 && second.runs() > 0);
        // At least 30 changes, and on until the looks have run as often: a slow machine slows
        // both alike.
        const auto looks = [&] { return first.runs() + second.runs(); };
        int attempt = 0;
        for (; attempt < 30 || (looks() < 30 && attempt < 300); ++attempt) {
            const Run run = adder({QStringLiteral("add-game"), rom});
            QVERIFY2(run.code == 0,
                     qPrintable(QStringLiteral("attempt %1: %2").arg(attempt).arg(run.err)));
        }
        QCOMPARE(first.failures() + second.failures(), 0);
        QVERIFY2(looks() >= 30,
                 qPrintable(QStringLiteral("%1 looks in %2 changes").arg(looks()).arg(attempt)));
    }

    void whileAresRunsChangesAreRefused() {
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        const FakeAres ares =
            makeFakeAres(Paths::inSupport(Paths::aresName), {.runsUntilEnded = true});
        const EmulatorGuard guard{ares};
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);
        // A save, backed up before the launch: a restore would have something to put back.
        QFile save(Paths::inSupport(QStringLiteral("Rivvet64.eeprom")));
        QVERIFY(save.open(QIODevice::WriteOnly) && save.write("progress") == 8);
        save.close();
        const QString rom = home.path() + QStringLiteral("/other.z64");
        makeRom(rom, kGoodRomSize);
        const QString own = makeFakeAres(home.path() + QStringLiteral("/Apps")).bundle;
        Cartwheel command(home, &world);

        Cartwheel player(home, &world);
        player.start({QStringLiteral("play")});
        WAIT_VERIFY(ares.started()); // everything it writes is written
        // ares saves while it runs: a restore now would put the older bytes back.
        QVERIFY(save.open(QIODevice::WriteOnly | QIODevice::Truncate) && save.write("later") == 5);
        save.close();
        const QString config = home.path() + QStringLiteral("/.config");
        const QStringList before = contentsOf(Paths::support()) + contentsOf(config);

        struct Refused {
            QStringList arguments;
            QString sentence;
        };
        const QList<Refused> refusals{
            {{QStringLiteral("reset"), QStringLiteral("--yes")}, kAresRunning},
            {{QStringLiteral("reset"), QStringLiteral("--yes"), QStringLiteral("--saves-too")},
             kAresRunning},
            {{QStringLiteral("saves"), QStringLiteral("restore"), QStringLiteral("latest")},
             kAresRunning},
            {{QStringLiteral("update")}, kAresRunning},
            {{QStringLiteral("add-game"), rom}, kAresRunning},
            {{QStringLiteral("use-ares"), own}, kAresRunning},
            {{QStringLiteral("play")}, kAresAlreadyRunning},
            {{QStringLiteral("play"), rom}, kAresAlreadyRunning},
        };
        const auto everyChangeIsRefused = [&] {
            for (const Refused& refused : refusals) {
                const Run run = command(refused.arguments);
                const QString what = refused.arguments.join(u' ');
                QVERIFY2(run.code == 1, qPrintable(what + QStringLiteral(": ") + run.err));
                QVERIFY2(run.err == refused.sentence,
                         qPrintable(what + QStringLiteral(": ") + run.err));
            }
            // Commands that only look still answer.
            const Run status = command({QStringLiteral("status")});
            QCOMPARE(status.code, 0);
            QVERIFY(status.out.contains(QStringLiteral("Game: stored")));
            QCOMPARE(contentsOf(Paths::support()) + contentsOf(config), before);
            QCOMPARE(ares.recordedArguments().last(), Paths::inSupport(Paths::gameFileName));
        };

        // While the Cartwheel that started it waits for it.
        everyChangeIsRefused();
        if (QTest::currentTestFailed()) return;

        // After that Cartwheel has quit: the emulator still runs, and it never held the lock.
        ::kill(pid_t(player.process.processId()), SIGINT);
        QCOMPARE(player.finish().code, 130);
        QVERIFY(!guard.gone());
        QVERIFY(FileLock::tryTake(SupportFolderLock::path()));
        everyChangeIsRefused();
        if (QTest::currentTestFailed()) return;

        // Once it has ended, changes go through again.
        guard.stop();
        WAIT_VERIFY(guard.gone());
        const Run run = command({QStringLiteral("reset"), QStringLiteral("--yes")});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
    }
};

QTEST_GUILESS_MAIN(TestOneCartwheel)
#include "tst_onecartwheel.moc"
