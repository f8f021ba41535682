// One window per support folder: a later launch brings the running window to the front, hands
// it the ROM it was given, and exits 0 without touching anything; the window plays that ROM.
#include "FakeAres.h"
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
#include <QSignalSpy>
#include <QtTest>

namespace {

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
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kUntilDone))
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
        QVERIFY(first.listen());
        QSignalSpy requests(&first, &WindowHandoff::requested);

        Launch later(home, arguments);
        QCOMPARE(later.finish(), 0);
        QCOMPARE(later.process.readAllStandardError(), QByteArray());
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(0).toString(),
                 forwarded.isEmpty() ? QString() : home.path() + u'/' + forwarded);
        // Nothing of its own: no support folder, no settings, no support-folder lock.
        QVERIFY(!QFileInfo::exists(Paths::support()));
        QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/.config/Cartwheel")));
        QVERIFY(!QFileInfo::exists(SupportFolderLock::path()));
    }

    void aLaterLaunchWithoutAnAnsweringWindowFails() {
        TestHome home;
        WindowHandoff first(Paths::support());
        QCOMPARE(first.claim(), WindowHandoff::Claim::Taken); // claimed, but never listening
        QVERIFY(!WindowHandoff::handOver(Paths::support(), QString(), 300));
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
            const QString claim = InstanceKey::file(QStringLiteral("window"), Paths::support(),
                                                    QStringLiteral(".lock"));
            QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(claim); }, kUntilDone));
            Launch later(home, {romName});
            QCOMPARE(later.finish(), 0);
        }
        const auto playedRom = [&] {
            const QStringList arguments = ares.recordedArguments();
            return !arguments.isEmpty() && arguments.last() == rom;
        };
        QVERIFY(QTest::qWaitFor(playedRom, kUntilDone));
        QCOMPARE(window.process.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestSecondLaunch)
#include "tst_secondlaunch.moc"
