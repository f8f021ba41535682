// The main button on Linux: the community AppImage is installed and started, an update keeps
// the previous copy, and a new copy that fails at once is rolled back.
#include "DiskState.h"
#include "FakeAres.h"
#include "FlowWorld.h"
#include "ModelWait.h"
#include "RunTask.h"
#include "ShortestNormalRun.h"
#include "TestHome.h"
#include "app/AppModel.h"
#include "app/Texts.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "platform/PlatformFlavor.h"
#include "platform/Settings.h"
#include "support/Patience.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

using Stage = AppModel::Stage;

namespace {

QString installedAppImage() {
    return Paths::inSupport(QStringLiteral("Ares/ares.AppImage"));
}

// A copy of a dynamically linked program of this machine whose dynamic loader (the interpreter
// its header names) does not exist: its header passes every check, and its start fails.
QByteArray withMissingLoader(const QString& program) {
    QByteArray bytes = readFile(program);
    if (!bytes.startsWith("\x7f"
                          "ELF\x02\x01"))
        return {};
    const auto at = [&bytes](qsizetype offset, int size) {
        quint64 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | quint8(bytes[offset + i]);
        return qsizetype(value);
    };
    const qsizetype table = at(0x20, 8), entrySize = at(0x36, 2), entries = at(0x38, 2);
    constexpr int kInterpreter = 3;
    for (qsizetype i = 0; i < entries; ++i) {
        const qsizetype entry = table + i * entrySize;
        if (at(entry, 4) != kInterpreter) continue;
        const qsizetype path = at(entry + 8, 8);
        const qsizetype end = bytes.indexOf('\0', path);
        if (end <= path) return {};
        bytes[end - 1] = 'X'; // "/lib64/ld-linux-x86-64.so.2" becomes "...so.X"
        return bytes;
    }
    return {};
}

QCoro::Task<AresRelease> installLatest() {
    const AresRelease release = co_await AresInstaller::fetchLatest(makeCancelHandle());
    co_await AresInstaller::install(release, {}, makeCancelHandle());
    co_return release;
}

// Plays once and waits until the run has been judged.
bool playOnce(AppModel& model) {
    QSignalSpy ended(&model, &AppModel::runEnded);
    model.start();
    return ended.count() > 0 || ended.wait(kUntilDone);
}

// Waits until the game a press started plays, then ends it and waits until the controller is
// idle again.
[[nodiscard]] bool endOnceItPlays(AppModel& model, FlowWorld& world) {
    if (!waitForStage(model, Stage::Playing)) return false;
    world.endEmulator();
    return waitForStage(model, Stage::Idle);
}

// Plays once (the first press installs the AppImage) and ends the game.
[[nodiscard]] bool playUntilEnded(AppModel& model, FlowWorld& world) {
    model.start();
    return endOnceItPlays(model, world);
}

// Plays once more, the run judged a quick failure however long a busy machine lets it last,
// and waits until the controller is idle again, the run judged.
[[nodiscard]] bool playAQuickFailure(AppModel& model) {
    const ShortestNormalRun quickExitFails(ShortestNormalRun::kLongAfterAnyQuickExit);
    model.start();
    return waitForStage(model, Stage::Playing) && waitForStage(model, Stage::Idle);
}

// An AppImage-style wrapper: it runs the program inside as a child and passes the child's end
// on as its own status, 128 plus the signal's number for a signal, and says nothing itself.
QByteArray wrapperAround(const QByteArray& child) {
    // The child gets the standard error we were given; the shell's own words about how the
    // child ended go nowhere.
    return "#!/bin/sh\nPATH=/usr/bin:/bin\nexec 3>&2 2>/dev/null\n"
           "(exec 2>&3 3>&-; exec /bin/sh -c '" +
           child + "')\nexit $?\n";
}

bool waitForUpdateCheck(AppModel& model) {
    QSignalSpy spy(&model, &AppModel::updateCheckFinished);
    model.checkForUpdate();
    return spy.count() > 0 || spy.wait(patienceMs());
}

} // namespace

class TestLinuxPlay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useTestApplicationNames();
        Platform::setFlavor(PlatformFlavor::Linux);
    }

    void firstPressReplacesAMacCopyWithTheAppImage() {
        FlowWorld world;
        // What an earlier version downloaded on Linux: the macOS build, which cannot run here.
        const FakeAres macBuild = makeFakeAres(Paths::inSupport(QStringLiteral("Ares/ares-v140")));
        QVERIFY(writeFile(macBuild.program, QByteArray("\xcf\xfa\xed\xfe\x0c\x00\x00\x01", 8)));
        AppModel model;
        QVERIFY(!model.locateAres());

        model.start();
        QCOMPARE(model.stage(), Stage::GettingAres);
        QVERIFY(waitForStage(model, Stage::Playing));
        const QString rom = Paths::inSupport(Paths::gameFileName);
        WAIT_COMPARE(world.recordedArguments(),
                     (QStringList{QStringLiteral("--system"), QStringLiteral("Nintendo 64"), rom}));
        QCOMPARE(model.locateAres(), std::optional<QString>(installedAppImage()));
        QCOMPARE(readFile(installedAppImage()), readFile(world.appImageFile()));
        QVERIFY(QFileInfo(installedAppImage()).isExecutable());
        QCOMPARE(model.aresVersion(), std::optional<QString>(world.tag()));
        // The unusable copy was not kept as a previous copy to roll back to.
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(QStringLiteral("Ares/ares-v140"))));
        world.endEmulator();
        QVERIFY(waitForStage(model, Stage::Idle));
        QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));
    }

    void updateKeepsTheOldCopyAndAQuickFailureRollsBack() {
        FlowWorld world;
        AppModel model;
        QVERIFY(playUntilEnded(model, world));
        const QByteArray first = readFile(installedAppImage());

        world.buildRelease(147, 0, 1);
        QVERIFY(waitForUpdateCheck(model));
        QVERIFY(model.updateOffer());
        QCOMPARE(model.updateOffer()->tag, QStringLiteral("v147"));
        // The AppImage in "Ares" is kept as the old copy, and the offer says so.
        QVERIFY(model.updateKeepsCurrentCopy());
        model.installUpdate(*model.updateOffer());
        WAIT_VERIFY(model.notice().has_value());
        QCOMPARE(*model.notice(), Texts::updateInstalled(QStringLiteral("v147"), true));
        QCOMPARE(readFile(Paths::inSupport(QStringLiteral("Ares-old/ares.AppImage"))), first);
        QCOMPARE(readFile(installedAppImage()), readFile(world.appImageFile()));

        QVERIFY(playAQuickFailure(model));
        QCOMPARE(model.errorMessage().value_or(QString()),
                 QStringLiteral("Ares stopped right away (exit code 1).\n\n") + Texts::rolledBack);
        QCOMPARE(readFile(installedAppImage()), first);
        QVERIFY(QFileInfo(installedAppImage()).isExecutable());
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
        QCOMPARE(model.aresVersion(), std::optional<QString>(QStringLiteral("v146")));
    }

    // The first run of a new copy, ending after the quick-failure window (set to nothing here, so
    // every run is past it): a crash puts the previous copy back, any other end keeps the new one.
    void theFirstRunOfANewCopyDecidesByItsEnd_data() {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QString>("message"); // empty: the new copy stays
        const QString crashed =
            QStringLiteral("Ares stopped right away (exit code %1).\n\n") + Texts::rolledBack;
        QTest::newRow("a crash passed on by the AppImage's runtime")
            << wrapperAround("kill -SEGV $$") << crashed.arg(139);
        QTest::newRow("a segmentation fault")
            << QByteArray("#!/bin/sh\nkill -SEGV $$\n") << crashed.arg(11);
        QTest::newRow("an abort passed on") << wrapperAround("kill -ABRT $$") << crashed.arg(134);
        QTest::newRow("a normal quit") << QByteArray("#!/bin/sh\nexit 0\n") << QString();
        QTest::newRow("a non-zero exit without output")
            << QByteArray("#!/bin/sh\nexit 3\n") << QString();
        QTest::newRow("ended by SIGTERM") << QByteArray("#!/bin/sh\nkill -TERM $$\n") << QString();
        QTest::newRow("SIGTERM passed on") << wrapperAround("kill -TERM $$") << QString();
    }
    void theFirstRunOfANewCopyDecidesByItsEnd() {
        QFETCH(QByteArray, program);
        QFETCH(QString, message);
        FlowWorld world;
        world.buildRelease(146, "#!/bin/sh\nexit 0\n");
        AppModel model;
        model.setShortestNormalRun(0);
        QVERIFY(playOnce(model));
        QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));
        const QByteArray first = readFile(installedAppImage());

        world.buildRelease(147, program);
        QVERIFY(waitForUpdateCheck(model));
        QVERIFY(model.updateOffer());
        model.installUpdate(*model.updateOffer());
        QVERIFY(QTest::qWaitFor([&] { return model.notice().has_value(); }, kUntilDone));
        QVERIFY(QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));

        QVERIFY(playOnce(model));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
        if (message.isEmpty()) {
            QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));
            QCOMPARE(readFile(installedAppImage()), readFile(world.appImageFile()));
            QCOMPARE(model.aresVersion(), std::optional<QString>(QStringLiteral("v147")));
        } else {
            QCOMPARE(model.errorMessage().value_or(QString()), message);
            QCOMPARE(readFile(installedAppImage()), first);
            QCOMPARE(model.aresVersion(), std::optional<QString>(QStringLiteral("v146")));
        }
    }

    // A crash of another copy (the player's own) says nothing about the new one: the way back
    // stays for the new copy's own first run.
    void aCrashOfAnotherCopyKeepsTheWayBack() {
        FlowWorld world;
        world.buildRelease(146, "#!/bin/sh\nexit 0\n");
        QVERIFY(runTask(installLatest()).value);
        world.buildRelease(147, "#!/bin/sh\nexit 0\n");
        QVERIFY(runTask(installLatest()).value);
        const QByteArray second = readFile(installedAppImage());
        const QString own = world.home.path() + QStringLiteral("/own/ares.AppImage");
        QVERIFY(writeFile(own, wrapperAround("kill -SEGV $$")));
        QVERIFY(QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        AppModel model;
        model.setShortestNormalRun(0);
        QVERIFY(model.adoptAres(own));
        QVERIFY(playOnce(model));
        QCOMPARE(model.errorMessage().value_or(QString()),
                 QStringLiteral("Ares stopped right away (exit code 139).\n\n") +
                     Texts::runBlockedHint);
        QCOMPARE(readFile(installedAppImage()), second);
        QVERIFY(QFileInfo::exists(Paths::inSupport(QStringLiteral("Ares-old/ares.AppImage"))));
    }

    // An update whose download is no program for this machine leaves the working copy in place,
    // and the next press plays it without asking for a release again.
    void aRefusedUpdateKeepsPlayingTheCurrentCopy() {
        FlowWorld world;
        AppModel model;
        QVERIFY(playUntilEnded(model, world));
        const QByteArray first = readFile(installedAppImage());

        // An error page served where the release list says the AppImage is.
        world.buildRelease(147, "<!DOCTYPE html>\n<html><body>Not Found</body></html>\n");
        QVERIFY(waitForUpdateCheck(model));
        QVERIFY(model.updateOffer());
        model.installUpdate(*model.updateOffer());
        WAIT_VERIFY(model.errorMessage().has_value());
        QCOMPARE(model.stage(), Stage::Idle);
        QCOMPARE(model.errorMessage().value_or(QString()), Texts::notAProgramKept);
        QCOMPARE(model.errorDetails(),
                 QStringLiteral("The downloaded file is text that starts with <!DOCTYPE html>."));
        QCOMPARE(model.aresVersion(), std::optional<QString>(QStringLiteral("v146")));
        QCOMPARE(readFile(installedAppImage()), first);
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresNewName)));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));

        const int asked = world.githubRequests();
        QVERIFY(QFile::remove(world.home.path() + QStringLiteral("/world/ares-args")));
        model.start();
        QVERIFY(waitForStage(model, Stage::Playing));
        WAIT_VERIFY(!world.recordedArguments().isEmpty());
        QCOMPARE(world.githubRequests(), asked);
        world.endEmulator();
        QVERIFY(waitForStage(model, Stage::Idle));
        QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));
    }

    // A new copy that cannot even be started fails at once, like one that quits at once.
    void aNewCopyThatCannotStartIsRolledBack() {
        FlowWorld world;
        QVERIFY(runTask(installLatest()).value);
        const QByteArray first = readFile(installedAppImage());

        const QByteArray broken =
            withMissingLoader(QStandardPaths::findExecutable(QStringLiteral("true")));
        if (broken.isEmpty()) QSKIP("no dynamically linked 64-bit program to copy");
        const QString program = world.home.path() + QStringLiteral("/broken");
        QVERIFY(writeFile(program, broken));
        world.buildRelease(147, "#!/bin/sh\n");
        world.buildAppImageFrom(program);
        AppModel model;
        QVERIFY(waitForUpdateCheck(model));
        QVERIFY(model.updateOffer());
        model.installUpdate(*model.updateOffer());
        WAIT_VERIFY(model.notice().has_value());
        QCOMPARE(*model.notice(), Texts::updateInstalled(QStringLiteral("v147"), true));

        model.start();
        WAIT_VERIFY(model.errorMessage().has_value());
        QCOMPARE(model.stage(), Stage::Idle);
        const QString message = *model.errorMessage();
        QCOMPARE(message, QStringLiteral("Starting Ares failed: Could not start \u201C"
                                         "ares.AppImage\u201D: No such file or directory.\n\n") +
                              Texts::rolledBack);
        QVERIFY(model.errorDetails().startsWith(Texts::stepStartingAres + u'\n'));
        QCOMPARE(readFile(installedAppImage()), first);
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
        QCOMPARE(model.aresVersion(), std::optional<QString>(QStringLiteral("v146")));
    }

    // A run of the previous copy that was still going when an update was installed says
    // nothing about the new copy: the way back stays until the new copy's own first run.
    void anUpdateDuringARunWaitsForTheNewCopysOwnRun() {
        FlowWorld world; // whose emulator runs until the test has installed the update
        AppModel model;
        model.start();
        QVERIFY(waitForStage(model, Stage::Playing));
        const QByteArray first = readFile(installedAppImage());

        // Installed by another process while the first copy runs.
        world.buildRelease(147, 0, 1);
        QVERIFY(runTask(installLatest()).value);
        QCOMPARE(model.stage(), Stage::Playing);
        world.endEmulator();
        QVERIFY(waitForStage(model, Stage::Idle));
        QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));
        QCOMPARE(readFile(Paths::inSupport(QStringLiteral("Ares-old/ares.AppImage"))), first);

        QVERIFY(playAQuickFailure(model));
        QCOMPARE(model.errorMessage().value_or(QString()),
                 QStringLiteral("Ares stopped right away (exit code 1).\n\n") + Texts::rolledBack);
        QCOMPARE(readFile(installedAppImage()), first);
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
    }

    void anAresOnPathIsOfferedFirst() {
        FlowWorld world;
        const QString bin = world.home.path() + QStringLiteral("/bin");
        QVERIFY(writeFile(bin + QStringLiteral("/ares"), "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/ares"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString appImage = world.home.path() + QStringLiteral("/Applications/ares.AppImage");
        QVERIFY(writeFile(appImage, "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(appImage, QFile::ReadOwner | QFile::ExeOwner));
        // The macOS places are not looked at.
        QVERIFY(QDir().mkpath(world.home.path() + QStringLiteral("/Applications/ares.app")));

        AppModel model;
        model.start();
        QCOMPARE(model.offerExternal(), std::optional<QString>(appImage));
        model.setOfferExternal(std::nullopt);
        // Flatpak's launcher of the user's installation comes before the AppImage.
        const FakeAres flatpak = makeFakeAres(world.home.path() + QStringLiteral("/flatpak-app"),
                                              {.runsUntilEnded = true});
        const QString launcher = qEnvironmentVariable("XDG_DATA_HOME") +
                                 QStringLiteral("/flatpak/exports/bin/dev.ares.ares");
        QVERIFY(QDir().mkpath(QFileInfo(launcher).path()));
        QVERIFY(QFile::link(flatpak.program, launcher));
        model.start();
        QCOMPARE(model.offerExternal(), std::optional<QString>(launcher));
        model.setOfferExternal(std::nullopt);
        qputenv("PATH", bin.toLocal8Bit() + ':' + qgetenv("PATH"));
        model.start();
        QCOMPARE(model.offerExternal(), std::optional<QString>(bin + QStringLiteral("/ares")));
        model.setOfferExternal(std::nullopt);
        QCOMPARE(world.githubRequests(), 0);

        // Chosen, the launcher is started with the same arguments as any ares.
        model.useExistingAres(launcher);
        QVERIFY(model.usingExternalAres());
        QVERIFY(waitForStage(model, Stage::Playing));
        const QString rom = Paths::inSupport(Paths::gameFileName);
        WAIT_COMPARE(flatpak.recordedArguments(),
                     (QStringList{QStringLiteral("--system"), QStringLiteral("Nintendo 64"), rom}));
        flatpak.end();
        QVERIFY(waitForStage(model, Stage::Idle));
    }

    // A file that cannot start here is no ares to offer, even with its execute bit.
    void aFileThatCannotStartIsNotOffered() {
        FlowWorld world;
        const QString appImage = world.home.path() + QStringLiteral("/Applications/ares.AppImage");
        QVERIFY(writeFile(appImage, {}));
        QVERIFY(QFile::setPermissions(appImage, QFile::ReadOwner | QFile::ExeOwner));
        AppModel model;
        model.start();
        QCOMPARE(model.offerExternal(), std::nullopt);
        QCOMPARE(model.stage(), Stage::GettingAres);
        QVERIFY(endOnceItPlays(model, world));
        QVERIFY(!model.adoptAres(appImage));
        QCOMPARE(
            model.errorMessage().value_or(QString()),
            QStringLiteral("%1 is not an application that Cartwheel can start.").arg(appImage));
    }

    // A build without the Nintendo 64 core is not offered, not adopted, and a stored choice of
    // one is set aside like a vanished path.
    void anAresWithoutTheCoreIsNeverUsed() {
        FlowWorld world;
        const QString bin = world.home.path() + QStringLiteral("/bin");
        const QString onPath = bin + QStringLiteral("/ares");
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QFile::link(QStringLiteral(CARTWHEEL_ARES_WITHOUT_CORE), onPath));
        qputenv("PATH", bin.toLocal8Bit() + ':' + qgetenv("PATH"));

        AppModel model;
        QVERIFY(!model.adoptAres(onPath));
        QCOMPARE(model.errorMessage(), std::optional<QString>(Texts::noNintendo64Core(onPath)));
        QCOMPARE(Settings::externalAresPath(), std::nullopt);

        model.start();
        QCOMPARE(model.offerExternal(), std::nullopt);
        QCOMPARE(model.stage(), Stage::GettingAres);
        QVERIFY(endOnceItPlays(model, world));
        QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));

        // Chosen while it could play (or by an older version), then replaced by a build
        // without the core: the own copy is used again and the setting stays.
        const QString chosen = world.home.path() + QStringLiteral("/my-ares");
        QVERIFY(QFile::link(QStringLiteral(CARTWHEEL_ARES_WITH_CORE), chosen));
        QVERIFY(model.adoptAres(chosen));
        QVERIFY(model.usingExternalAres());
        QVERIFY(QFile::remove(chosen));
        QVERIFY(QFile::link(QStringLiteral(CARTWHEEL_ARES_WITHOUT_CORE), chosen));
        model.refreshState();
        QVERIFY(!model.usingExternalAres());
        QCOMPARE(model.locateAres(), std::optional<QString>(installedAppImage()));
        QCOMPARE(model.aresVersion(), std::optional<QString>(world.tag()));
        QCOMPARE(Settings::externalAresPath(), std::optional<QString>(chosen));
    }
};

QTEST_GUILESS_MAIN(TestLinuxPlay)
#include "tst_linuxplay.moc"
