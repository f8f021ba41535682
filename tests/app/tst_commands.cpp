/*
 * Drives AppModel's commands one after another and checks the stage, notice, error and offer they
 * leave, along with the files and settings on disk. Each test first builds a TestHome, or a
 * FlowWorld that has one, and makes its model after that. A command's immediate effect is checked
 * right after the call, while downloads, runs and release lookups go on in the event loop and need
 * waitForStage(), a signal spy or a polling macro. Messages can outlast the command that set them,
 * so some tests leave one behind on purpose to see whether the next command clears it.
 */
#include "DiskState.h"
#include "FakeAres.h"
#include "FakeReleaseList.h"
#include "FakeServices.h"
#include "FlowWorld.h"
#include "ModelWait.h"
#include "PathWithoutAres.h"
#include "Pinned.h"
#include "RomFixture.h"
#include "RunTask.h"
#include "ShortestNormalRun.h"
#include "TestHome.h"
#include "app/AppModel.h"
#include "app/Texts.h"
#include "install/Paths.h"
#include "platform/Settings.h"
#include "support/Patience.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using Stage = AppModel::Stage;

namespace {

// An installed copy of that release: the version file names it, as does the copy itself.
void writeVersion(const QString& tag) {
    // QFile::open() does not create missing directories, so the copy's directory has to come
    // first. A failing QVERIFY leaves just this helper: the test is marked as failed, but the
    // caller goes on with its next statement.
    QDir().mkpath(Paths::inSupport(Paths::aresName));
    QFile kept(Paths::inSupport(Paths::aresName) + u'/' + Paths::keptTagName);
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write(tag.toUtf8());
    QFile file(Paths::inSupport(Paths::versionFileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(tag.toUtf8());
}

// Asks for the newest release and waits for the answer; false when none came.
bool checkedForUpdate(AppModel& model) {
    // wait() counts signals that arrive after it has started, so this relies on the answer coming
    // through the event loop; one emitted inside checkForUpdate() would end in a timeout and
    // false. A failed lookup is an answer too: updateCheckWithOwnCopyAndFailure() gets true for an
    // error 500.
    QSignalSpy done(&model, &AppModel::updateCheckFinished);
    model.checkForUpdate();
    return done.wait(patienceMs());
}

} // namespace

// Qt Test calls the private slots in the order they stand, and a slot with a _data partner once
// for each row. The class has no fields, so the tests hand nothing to each other through it.
class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    // Settings that cannot be written: the choice of an own emulator fails and changes nothing;
    // the fullscreen toggle holds for this run and says it was not saved.
    void settingsThatCannotBeSaved() {
        TestHome home;
        const FakeAres first = makeFakeAres(home.path() + QStringLiteral("/First"));
        const FakeAres second = makeFakeAres(home.path() + QStringLiteral("/Second"));
        // The setter's result tells of a failure, so "!" means saved. This has to come before the
        // pin: the first path is the old choice that must outlive the refused one.
        QVERIFY(!Settings::setExternalAresPath(first.bundle));
        const QString file = Settings::fileName();
        const QByteArray saved = readFile(file);
        Pinned pin(file);
        // If the pin has no effect, the writes below succeed and the expected refusals do not
        // come.
        if (!pin.holds()) QSKIP("this file system refuses nothing");

        AppModel model;
        QVERIFY(!model.adoptAres(second.bundle));
        QCOMPARE(model.errorMessage().value_or(QString()), Texts::settingsNotSaved);
        // The details name the settings file first; the reason after the colon is left open.
        QVERIFY2(model.errorDetails().startsWith(file + QStringLiteral(": ")),
                 qPrintable(model.errorDetails()));
        QCOMPARE(Settings::externalAresPath(), std::optional<QString>(first.bundle));
        // The stored setting and the model still agree on the first copy after the refused save.
        QCOMPARE(model.locateAres(), std::optional<QString>(first.bundle));

        // Adopting a copy reports through errorMessage, the toggle through notice. Clearing first
        // makes sure that the notice checked below is the toggle's own.
        model.clearMessages();
        model.setFullscreen(true);
        QVERIFY(model.fullscreen());
        QCOMPARE(model.notice().value_or(QString()), Texts::settingsNotSaved);
        // The model says true while the settings say false: the choice is held in memory alone,
        // and the file stays the same byte for byte.
        QVERIFY(!Settings::fullscreen());
        QCOMPARE(readFile(file), saved);
    }

    void openRomAndLenientCheck() {
        TestHome home;
        PathWithoutAres noAres;
        // The fake is ended moments after its start. By the usual limit of 3 seconds, seen in
        // judgement_data() of tst_launchoutcome.cpp, that would be a quick failure and leave an
        // error message.
        const ShortestNormalRun anyRunIsNormal(ShortestNormalRun::kAnyRun);
        makeFakeAres(Paths::inSupport(Paths::aresName));
        AppModel model;
        const QString rom = home.path() + QStringLiteral("/roms/demo.n64");
        QDir().mkpath(QFileInfo(rom).path());
        // openROMFile() accepts the .n64 byte order. The check for a stored game wants a .z64
        // header, as addingAGameFile() shows with a .v64 file.
        makeRom(rom, 4'000'000, RomHeader::n64); // lenient only

        model.reset(); // leaves a notice behind
        QVERIFY(model.notice());
        // Made again after reset(), now as a fake that runs until fake.end(), so that Playing
        // lasts until the test has looked at it.
        const FakeAres fake =
            makeFakeAres(Paths::inSupport(Paths::aresName), {.runsUntilEnded = true});
        model.openROMFile(rom);
        QCOMPARE(model.stage(), Stage::Playing);
        QVERIFY(!model.notice());
        // The arguments are "--system", "Nintendo 64" and the ROM's path, which puts the path at
        // index 2. value() gives an empty string while the list is shorter than that, so the macro
        // can poll until the fake has recorded them.
        WAIT_COMPARE(fake.recordedArguments().value(2), rom);
        fake.end();
        QVERIFY(waitForStage(model, Stage::Idle));
        QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));

        // A file that is not a ROM at all: the messages were cleared first, nothing starts.
        const QString text = home.path() + QStringLiteral("/notes.z64");
        // Longer than the 4,000,000 bytes accepted above, so the refusal comes from the header and
        // not from the size.
        makeRom(text, 5'000'000, "hello");
        model.reset();
        model.openROMFile(text);
        QCOMPARE(model.stage(), Stage::Idle);
        QVERIFY(!model.notice());
        QCOMPARE(
            model.errorMessage().value_or(QString()),
            QStringLiteral("That file does not look like a Nintendo 64 ROM (.z64 / .v64 / .n64)."));

        // A vanished file is the file system's error, worded with the step.
        model.openROMFile(home.path() + QStringLiteral("/gone.z64"));
        // The text after the step depends on the failed file access, so just the beginning is
        // compared.
        QVERIFY(model.errorMessage().value_or(QString()).startsWith(
            QStringLiteral("Checking the ROM failed: ")));
        QVERIFY(model.errorDetails().startsWith(
            QStringLiteral("Checking the ROM\nNSCocoaErrorDomain ")));
    }

    void addingAGameFile() {
        TestHome home;
        PathWithoutAres noAres;
        makeFakeAres(Paths::inSupport(Paths::aresName));
        AppModel model;
        // A damaged stored game leaves the ways out on screen.
        makeRom(Paths::inSupport(Paths::gameFileName), 100);
        // The 100-byte file is judged within the call, so the failure can be checked without
        // waiting.
        model.start();
        QVERIFY(model.gameDownloadFailed());
        const QString bad = home.path() + QStringLiteral("/Downloads/Rivvet64.v64");
        QDir().mkpath(QFileInfo(bad).path());
        // The size is right and the byte order is not, so the message has to be the one about the
        // header.
        makeRom(bad, kGoodRomSize, RomHeader::v64);
        model.addGameFile(bad);
        QVERIFY(model.gameDownloadFailed()); // still offered
        QCOMPARE(
            model.errorMessage().value_or(QString()),
            QStringLiteral("The file does not look like a .z64 Nintendo 64 game (wrong header)."));
        // Neither the refused file nor the damaged one is in the game's place now.
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));

        const QString good = home.path() + QStringLiteral("/Downloads/rivvet64 (1).z64");
        // The source's name does not have to match: the file is stored under gameFileName,
        // whatever it was called in the downloads.
        makeRom(good, kGoodRomSize);
        model.addGameFile(good);
        QVERIFY(!model.errorMessage());
        QVERIFY(!model.gameDownloadFailed());
        QCOMPARE(model.notice().value_or(QString()),
                 QStringLiteral("Game file added. Press the button to play."));
        // The player's file is copied, not moved.
        QVERIFY(QFileInfo::exists(good));
        QCOMPARE(QFileInfo(Paths::inSupport(Paths::gameFileName)).size(), kGoodRomSize);
        // With Ares and the game both in place setup counts as done, yet adding the file does not
        // start a play.
        QVERIFY(model.setupDone());
        QCOMPARE(model.stage(), Stage::Idle);
    }

    // The newest release in this world is v146. Tags are compared for difference, not for order:
    // with v147 installed, v146 is still offered, and "V146" differs from "v146" because case
    // counts.
    void updateCheck_data() {
        QTest::addColumn<QString>("installed"); // empty: no version stored
        QTest::addColumn<bool>("offered");
        QTest::newRow("same tag") << "v146" << false;
        QTest::newRow("older") << "v145" << true;
        QTest::newRow("newer") << "v147" << true;
        QTest::newRow("case only") << "V146" << true;
        // The empty tag makes updateCheck() skip writeVersion(), so there is no version file at
        // all, rather than an empty one.
        QTest::newRow("nothing stored") << "" << true;
    }
    void updateCheck() {
        QFETCH(QString, installed);
        QFETCH(bool, offered);
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        world.apply();
        if (!installed.isEmpty()) writeVersion(installed);
        AppModel model;
        QSignalSpy done(&model, &AppModel::updateCheckFinished);
        model.checkForUpdate();
        // Checked between the call and the answer, which checkedForUpdate() would leave no room
        // for: a check under way keeps the stage at Idle.
        QCOMPARE(model.stage(), Stage::Idle);
        QVERIFY(done.wait(patienceMs()));
        QCOMPARE(model.updateOffer().has_value(), offered);
        if (offered)
            QCOMPARE(model.updateOffer()->tag, QStringLiteral("v146"));
        else
            QCOMPARE(model.notice().value_or(QString()),
                     QStringLiteral("Ares v146 is the newest version."));
    }

    // The check holds no stage: a play pressed while it waits goes on when the check's answer
    // comes, and the command line's wait for the check ends with that answer shown.
    void updateCheckEndsDuringAPlay() {
        FlowWorld world;
        world.holdArchive(); // the play is still downloading when the check ends
        AppModel model;
        model.checkForUpdate();
        // Taken before start(), while the check is the one thing under way, so that this wait
        // belongs to the check and not to the play.
        QCoro::Task<void> check = model.finished();
        model.start();
        QCOMPARE(model.stage(), Stage::GettingAres);
        // Set inside the signal, because the stage could have moved on by the time the wait
        // returns. It stays empty if the signal does not come, and the comparison below then
        // fails.
        std::optional<Stage> atCheckEnd;
        QObject::connect(&model, &AppModel::updateCheckFinished, &model,
                         [&] { atCheckEnd = model.stage(); });
        QVERIFY(runTask(std::move(check)).finished);
        QVERIFY(model.updateOffer());
        QCOMPARE(atCheckEnd, std::optional(Stage::GettingAres));
        QCOMPARE(model.stage(), Stage::GettingAres);
        QVERIFY(model.canCancel());
        // The archive is still held back, so the play has to be cancelled to reach Idle.
        model.cancelTask();
        QVERIFY(waitForStage(model, Stage::Idle));
        QCOMPARE(model.notice().value_or(QString()), Texts::flowCancelled);
    }

    void updateCheckWithOwnCopyAndFailure() {
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        world.apply();
        const QString own = home.path() + QStringLiteral("/Applications/ares.app");
        // An empty directory is enough here. Written straight to the settings, it does not go
        // through the check that adoptAres() makes, and the model made afterwards takes it as the
        // copy in use.
        QDir().mkpath(own);
        Settings::setExternalAresPath(own);
        AppModel model;
        model.openROMFile(home.path() + QStringLiteral("/missing.z64")); // leaves an error
        QVERIFY(model.errorMessage());
        model.checkForUpdate();
        QCOMPARE(model.notice().value_or(QString()),
                 QStringLiteral("You are using your own copy of Ares, so update it yourself."));
        QVERIFY(model.errorMessage()); // not cleared
        QCOMPARE(world.githubRequests(), 0);

        // A lookup that fails is worded with its step.
        Settings::removeExternalAresPath();
        // The setting was changed behind the model's back; without this the model would go on as
        // if the player's own copy were in use.
        model.refreshState();
        // Replaces the world's answer for the release list. The body is valid JSON, so it is the
        // status 500 that makes the lookup fail.
        world.github.on("GET", kMacReleaseListPath, FakeServer::json("{}", 500));
        QVERIFY(checkedForUpdate(model));
        // This lookup was the only one: a request from the check with the own copy would have
        // come in before it.
        QCOMPARE(world.githubRequests(), 1);
        QCOMPARE(model.errorMessage().value_or(QString()),
                 QStringLiteral("GitHub answered with error 500 when asking for the latest Ares."));
        QVERIFY(!model.updateOffer());
    }

    void installingAnUpdate() {
        FlowWorld world;
        makeFakeAres(Paths::inSupport(Paths::aresName));
        writeVersion(QStringLiteral("v145"));
        AppModel model;
        QVERIFY(checkedForUpdate(model));
        QVERIFY(model.updateOffer());
        model.installUpdate(*model.updateOffer());
        QCOMPARE(model.stage(), Stage::GettingAres);
        QVERIFY(waitForStage(model, Stage::Idle));
        QCOMPARE(
            model.notice().value_or(QString()),
            QStringLiteral("Ares v146 is installed. The old copy is kept until the new one has "
                           "started once."));
        QCOMPARE(model.aresVersion().value_or(QString()), QStringLiteral("v146"));
        QVERIFY(QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
        QVERIFY(!model.fraction());

        // Cancelled half way: the current copy stays.
        const ReplyGate& archive = world.holdArchive();
        // The offer is still held after a finished install, and this test depends on it: the same
        // v146 is installed again here and once more below.
        model.installUpdate(*model.updateOffer());
        QVERIFY(waitForStage(model, Stage::GettingAres));
        // The cancel has to hit a download that is really under way, so the test waits for the
        // request to arrive and for the progress text to appear.
        WAIT_VERIFY(archive.reached());
        WAIT_VERIFY(!model.detailLine().isEmpty());
        // Kept to show that cancelling leaves the model with the same handle, neither dropped nor
        // replaced.
        const CancelHandle task = model.task();
        model.cancelTask();
        QVERIFY(waitForStage(model, Stage::Idle));
        QCOMPARE(model.notice().value_or(QString()),
                 QStringLiteral("Cancelled. Your current Ares was not changed."));
        QCOMPARE(model.task(), task);
        QCOMPARE(model.aresVersion().value_or(QString()), QStringLiteral("v146"));

        // Failed: worded with its step.
        world.files.on("GET", QStringLiteral("/releases/ares.zip"), FakeServer::json("gone", 404));
        model.installUpdate(*model.updateOffer());
        QVERIFY(waitForStage(model, Stage::Idle));
        QVERIFY(model.errorMessage().value_or(QString()).startsWith(
            QStringLiteral("The server answered with error 404.")));
    }

    // With no copy of ours installed there is nothing to keep, and no sentence says so.
    void offerAndNoticeSayWhetherACopyIsKept_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("notice");
        QTest::newRow("a copy installed")
            << true
            << "Ares v146 is installed. The old copy is kept until the new one has started once.";
        QTest::newRow("nothing installed") << false << "Ares v146 is installed.";
    }
    void offerAndNoticeSayWhetherACopyIsKept() {
        QFETCH(bool, installed);
        QFETCH(QString, notice);
        FlowWorld world;
        // Without this block there is neither a copy nor a version file, and v146 is offered all
        // the same.
        if (installed) {
            makeFakeAres(Paths::inSupport(Paths::aresName));
            writeVersion(QStringLiteral("v145"));
        }
        AppModel model;
        QVERIFY(checkedForUpdate(model));
        QVERIFY(model.updateOffer());
        // Has to be asked before the install, which puts a copy in place in either case.
        QCOMPARE(model.updateKeepsCurrentCopy(), installed);
        model.installUpdate(*model.updateOffer());
        QVERIFY(waitForStage(model, Stage::Idle));
        QCOMPARE(model.notice().value_or(QString()), notice);
        QCOMPARE(QFileInfo::exists(Paths::inSupport(Paths::aresOldName)), installed);
    }

    // The answer "Use that one" saves only what the launcher can start.
    void useExistingAresRefusesWhatCannotStart() {
        TestHome home;
        PathWithoutAres noAres;
        // A bundle directory with no program inside. It is enough for start() to offer it, but not
        // for useExistingAres() to accept it.
        const QString empty = home.path() + QStringLiteral("/Applications/ares.app");
        QDir().mkpath(empty);
        QDir().mkpath(Paths::support());
        // With a good game stored, Ares is the one thing missing.
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);
        AppModel model;
        model.start();
        QCOMPARE(model.offerExternal().value_or(QString()), empty);
        model.setOfferExternal(std::nullopt);
        model.useExistingAres(empty);
        QCOMPARE(model.stage(), Stage::Idle);
        QCOMPARE(model.errorMessage().value_or(QString()),
                 empty + QStringLiteral(" is not an application that Cartwheel can start."));
        QCOMPARE(model.errorDetails(),
                 QStringLiteral("Could not find the program inside ares.app.\nNo executable "
                                "program at %1/Contents/MacOS/ares.")
                     .arg(empty));
        QVERIFY(!Settings::externalAresPath());
        QVERIFY(!model.usingExternalAres());
        QVERIFY(!model.pendingROM());
    }

    void ownCopyAfterAnOfferFromOpenRom() {
        TestHome home;
        PathWithoutAres noAres;
        const ShortestNormalRun anyRunIsNormal(ShortestNormalRun::kAnyRun);
        const FakeAres own =
            makeFakeAres(home.path() + QStringLiteral("/Applications"), {.runsUntilEnded = true});
        const QString rom = home.path() + QStringLiteral("/other.z64");
        makeRom(rom, 8'000'000);
        AppModel model;
        model.openROMFile(rom);
        QCOMPARE(model.offerExternal().value_or(QString()), own.bundle);
        QCOMPARE(model.pendingROM().value_or(QString()), rom);

        // The window clears the offer as the dialog closes, then answers.
        const QString location = *model.offerExternal();
        model.setOfferExternal(std::nullopt);
        model.useExistingAres(location);
        // The answer uses up the waiting ROM, and the run below gets that file rather than the
        // stored game.
        QVERIFY(!model.pendingROM());
        QCOMPARE(Settings::externalAresPath().value_or(QString()), own.bundle);
        QVERIFY(model.usingExternalAres());
        QCOMPARE(model.stage(), Stage::Playing);
        WAIT_COMPARE(own.recordedArguments().value(2), rom);
        own.end();
        QVERIFY(waitForStage(model, Stage::Idle));
        QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));
    }

    void otherAnswersToTheOffer() {
        FlowWorld world;
        world.holdArchive(); // still downloading when cancelled
        QDir().mkpath(world.home.path() + QStringLiteral("/Applications/ares.app"));
        AppModel model;
        model.start();
        QVERIFY(model.offerExternal());
        model.setOfferExternal(std::nullopt);
        // Saying no to the offer ends the press: no download starts and no ROM stays waiting.
        model.dismissExternalOffer();
        QVERIFY(!model.pendingROM());
        QCOMPARE(model.stage(), Stage::Idle);

        model.start();
        model.setOfferExternal(std::nullopt);
        // The bundle is still in its place, but this answer goes on to the download without
        // offering it again.
        model.downloadInsteadOfExternal();
        QCOMPARE(model.stage(), Stage::GettingAres);
        QVERIFY(!model.offerExternal());
        model.cancelTask();
        QVERIFY(waitForStage(model, Stage::Idle));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file has to be
// included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
