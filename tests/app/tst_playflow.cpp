#include "DiskState.h"
#include "FakeAres.h"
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
#include <QSignalSpy>
#include <QtTest>

using Stage = AppModel::Stage;

namespace {

const QString kDamaged = QStringLiteral(
    "The saved game file was damaged, so it was deleted. Press the button to download it again.");
const QString kCancelled = QStringLiteral("Cancelled. Nothing was changed.");
// This build's wording; tst_platformtexts checks both columns word for word.
const QString kStartHint = Texts::startBlockedHint;

// Records every stage the model passes through.
struct StageLog {
    // The slot runs inside the signal, so even a stage that is left again before start() returns
    // is recorded, in order. It keeps the address of this log: a copy of a StageLog would record
    // nothing.
    explicit StageLog(AppModel& model) {
        QObject::connect(&model, &AppModel::stageChanged, &model,
                         [this, &model] { stages << model.stage(); });
    }
    QList<Stage> stages;
};

// Lists the download folders directly inside the support folder. An empty list after a flow means
// it cleaned up after itself, whether it succeeded, failed or was cancelled.
QStringList workFolders() {
    return QDir(Paths::support()).entryList({QStringLiteral("download-*")}, QDir::Dirs);
}

} // namespace

class TestPlayFlow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    void freshMachineEndToEnd() {
        FlowWorld world;
        AppModel model;
        StageLog log(model);

        model.start();
        QVERIFY(waitForStage(model, Stage::Playing));
        QCOMPARE(log.stages, (QList<Stage>{Stage::GettingAres, Stage::GettingGame, Stage::Starting,
                                           Stage::Playing}));
        const QString rom = Paths::inSupport(Paths::gameFileName);
        WAIT_COMPARE(world.recordedArguments(),
                     (QStringList{QStringLiteral("--system"), QStringLiteral("Nintendo 64"), rom}));
        QVERIFY(model.setupDone());
        QCOMPARE(model.aresVersion().value_or(QString()), world.tag());
        QVERIFY(workFolders().isEmpty());
        QVERIFY(!model.errorMessage());

        // A normal run ends quietly; the next press plays at once, in full screen now.
        world.endEmulator();
        QVERIFY(waitForStage(model, Stage::Idle));
        QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));
        model.setFullscreen(true);
        log.stages.clear();
        const int githubBefore = world.githubRequests();
        const int storeBefore = world.storeRequests();
        model.start();
        QCOMPARE(log.stages, (QList<Stage>{Stage::Starting, Stage::Playing}));
        WAIT_COMPARE(world.recordedArguments(),
                     (QStringList{QStringLiteral("--system"), QStringLiteral("Nintendo 64"),
                                  QStringLiteral("--fullscreen"), rom}));
        QCOMPARE(world.githubRequests(), githubBefore);
        QCOMPARE(world.storeRequests(), storeBefore);
        world.endEmulator();
        QVERIFY(waitForStage(model, Stage::Idle));
    }

    void existingEmulatorIsOffered() {
        FlowWorld world;
        const QString own = world.home.path() + QStringLiteral("/Applications/ares.app");
        QDir().mkpath(own);
        AppModel model;
        model.start();
        QCOMPARE(model.offerExternal().value_or(QString()), own);
        QVERIFY(!model.pendingROM());
        QCOMPARE(model.stage(), Stage::Idle);
        QCOMPARE(world.githubRequests(), 0);

        // Without the offer the emulator is downloaded.
        model.setOfferExternal(std::nullopt);
        model.start(std::nullopt, false);
        QCOMPARE(model.stage(), Stage::GettingAres);
        QVERIFY(!model.offerExternal());
        QVERIFY(waitForStage(model, Stage::Playing));
        // The download's own release lookup is the only one: the offer asked for none, and a
        // request it had sent would have come in before this one.
        QCOMPARE(world.githubRequests(), 1);
        world.endEmulator();
        QVERIFY(waitForStage(model, Stage::Idle));
    }

    // A damaged stored game goes, so the next press downloads it again; one that cannot go is
    // named as such, since every later press would fail on it the same way.
    void damagedStoredGame_data() {
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QString>("message");
        QTest::newRow("deleted") << false << kDamaged;
        QTest::newRow("cannot be deleted")
            << true
            << QStringLiteral("The saved game file is damaged and could not be deleted. Delete it "
                              "yourself, then press the button again.");
    }
    void damagedStoredGame() {
        QFETCH(bool, pinned);
        QFETCH(QString, message);
        FlowWorld world;
        makeFakeAres(Paths::inSupport(Paths::aresName));
        const QString stored = Paths::inSupport(Paths::gameFileName);
        makeRom(stored, 2'000'000); // too small for the game
        // Filled only for the pinned row, where it keeps the file from being deleted. If the file
        // system does not honour that, the deletion would succeed and the row would test nothing,
        // so it is skipped.
        std::optional<Pinned> pin;
        if (pinned) {
            pin.emplace(stored);
            if (!pin->holds()) QSKIP("this file system refuses nothing");
        }
        AppModel model;
        // Setup counts as done although the game is damaged: the model goes by the file being
        // there, and the content is examined only on start().
        QVERIFY(model.setupDone());
        model.start();
        // The stored file is rejected within start(), before anything is launched or downloaded,
        // so the stage can be compared without a wait.
        QCOMPARE(model.stage(), Stage::Idle);
        // The pinned flag doubles as the expected result: the file is still there exactly when it
        // could not be deleted. The same holds for setupDone() below.
        QCOMPARE(QFileInfo::exists(stored), pinned);
        QVERIFY(model.gameDownloadFailed());
        QCOMPARE(model.errorMessage().value_or(QString()), message);
        // The details tell the last thing that went wrong. For the deleted file that is the size,
        // 2'000'000 bytes shown as 2000 KB; for the pinned one it is the refused deletion.
        QCOMPARE(model.errorDetails(),
                 pinned ? QStringLiteral("\u201CRivvet64.z64\u201D couldn\u2019t be removed "
                                         "because you don\u2019t have permission to access it.")
                        : QStringLiteral("That file is not the right size for a Nintendo 64 game "
                                         "(2000 KB)."));
        QCOMPARE(model.setupDone(), pinned);
        QCOMPARE(world.storeRequests(), 0);
        // The flow is over: the support folder is free for the next press, here or elsewhere.
        QVERIFY(SupportFolderLock::tryTake());
        // The pinned row fails on the same file again, the other one begins a new download. Both
        // are fine here; only the busy message would mean that the first flow still held the
        // folder.
        model.start();
        QVERIFY2(model.errorMessage() != Texts::busy,
                 qPrintable(model.errorMessage().value_or(QString())));
        model.cancelTask(); // the download of a new copy, when the old one went
        QVERIFY(waitForStage(model, Stage::Idle));
    }

    void cancelDuringEachDownload_data() {
        QTest::addColumn<int>("stage");
        QTest::newRow("getting Ares") << int(Stage::GettingAres);
        QTest::newRow("getting the game") << int(Stage::GettingGame);
    }
    void cancelDuringEachDownload() {
        QFETCH(int, stage);
        FlowWorld world;
        ReplyGate& download =
            stage == int(Stage::GettingAres) ? world.holdArchive() : world.holdRom();
        AppModel model;
        model.start();
        QVERIFY(waitForStage(model, Stage(stage)));
        WAIT_VERIFY(download.reached());
        WAIT_VERIFY(!model.detailLine().isEmpty()); // bytes are arriving
        QVERIFY(model.canCancel());
        model.cancelTask();
        QVERIFY(waitForStage(model, Stage::Idle));
        QCOMPARE(model.notice().value_or(QString()), kCancelled);
        QVERIFY(!model.errorMessage());
        QVERIFY(!model.gameDownloadFailed());
        QVERIFY(!model.fraction());
        QCOMPARE(model.detailLine(), QString());
        QVERIFY(workFolders().isEmpty());
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        // An emulator installed earlier in the same flow stays.
        QCOMPARE(QFileInfo::exists(Paths::inSupport(Paths::aresName)),
                 stage == int(Stage::GettingGame));
    }

    void failedGameDownloadOffersTheWaysOut() {
        FlowWorld world;
        world.storePageStatus = 503;
        // With an emulator already in place the flow goes straight to the game, so the 503 of the
        // store page is the first thing that can fail.
        makeFakeAres(Paths::inSupport(Paths::aresName));
        AppModel model;
        model.start();
        // The model is also Idle before it starts, so waiting for Idle alone would not show that
        // the flow ever got to the game.
        QVERIFY(waitForStage(model, Stage::GettingGame));
        QVERIFY(waitForStage(model, Stage::Idle));
        QVERIFY(model.gameDownloadFailed());
        QCOMPARE(model.errorMessage().value_or(QString()),
                 QStringLiteral("The Gamestall page answered with error 503."));
        QVERIFY(workFolders().isEmpty());
    }

    // A file where the support folder belongs: play names the cause, and reset does not claim
    // to have deleted everything (nor deletes that file).
    void aFileWhereTheSupportFolderBelongs() {
        FlowWorld world;
        // The file takes the very path of the support folder, so the folder cannot be created. The
        // message below names the last part of that path.
        QVERIFY(writeFile(Paths::support(), "not a folder"));
        AppModel model;
        model.start();
        QVERIFY(waitForStage(model, Stage::Idle));
        QCOMPARE(model.errorMessage().value_or(QString()),
                 QStringLiteral("Getting Ares failed: The file \u201CRivvet64 Player\u201D "
                                "couldn\u2019t be saved because a file is in the way where a "
                                "folder should be."));

        // The reset is judged right after the call. It must end in an error with the cause in the
        // details, not in a notice, and the content of the file is compared afterwards to show it
        // was left alone.
        model.reset();
        QVERIFY(!model.notice());
        QCOMPARE(model.errorMessage().value_or(QString()), Texts::resetIncomplete);
        QCOMPARE(model.errorDetails(), Texts::fileInPlaceOfFolder(Paths::support()));
        QCOMPARE(readFile(Paths::support()), QByteArray("not a folder"));
    }

    // The two rows fail at different points. Without an executable file the model finds no program
    // to start and says so in a message that stands alone. With a bad format the program is found
    // but the system refuses it, and only then does the hint about blocked programs help.
    void launchFailures_data() {
        QTest::addColumn<int>("program");
        QTest::addColumn<bool>("hint");
        QTest::newRow("no program: our own error")
            << int(FakeAresOptions::Program::NotExecutable) << false;
        QTest::newRow("refused by the system") << int(FakeAresOptions::Program::BadFormat) << true;
    }
    void launchFailures() {
        QFETCH(int, program);
        QFETCH(bool, hint);
        TestHome home;
        PathWithoutAres noAres;
        FakeAresOptions options;
        options.program = FakeAresOptions::Program(program);
        makeFakeAres(Paths::inSupport(Paths::aresName), options);
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);
        AppModel model;
        model.start();
        // Neither failure gets as far as a running program, and both are reported before start()
        // returns.
        QCOMPARE(model.stage(), Stage::Idle);
        const QString message = model.errorMessage().value_or(QString());
        // Compared with the flag rather than just verified, so the hint must also be absent from
        // our own error. It follows the message after an empty line.
        QCOMPARE(message.endsWith(QStringLiteral("\n\n") + kStartHint), hint);
        if (hint)
            QVERIFY2(message.startsWith(QStringLiteral("Starting Ares failed: ")),
                     qPrintable(message));
        else
            QCOMPARE(message, QStringLiteral("Could not find the program inside ares.app."));
    }

    void customRomSkipsTheGame() {
        TestHome home;
        PathWithoutAres noAres;
        const ShortestNormalRun anyRunIsNormal(ShortestNormalRun::kAnyRun);
        const FakeAres fake =
            makeFakeAres(Paths::inSupport(Paths::aresName), {.runsUntilEnded = true});
        const QString rom = home.path() + QStringLiteral("/my roms/other game.v64");
        QDir().mkpath(QFileInfo(rom).path());
        makeRom(rom, 8'000'000, RomHeader::v64);
        AppModel model;
        StageLog log(model);
        model.start(rom, true);
        QCOMPARE(log.stages, (QList<Stage>{Stage::Starting, Stage::Playing}));
        WAIT_COMPARE(fake.recordedArguments(),
                     (QStringList{QStringLiteral("--system"), QStringLiteral("Nintendo 64"), rom}));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));

        // While it plays nothing else starts, no file is taken and messages stay.
        model.openROMFile(rom);
        model.addGameFile(rom);
        model.reset();
        model.start();
        QCOMPARE(model.stage(), Stage::Playing);
        QVERIFY(QFileInfo::exists(Paths::inSupport(Paths::aresName)));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        fake.end();
        QVERIFY(waitForStage(model, Stage::Idle));
        QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));
    }

    // What the command line does: it awaits the command rather than watching the stage. The
    // wait ends once the outcome is shown, and at once for a command that was refused.
    void awaitingTheCommand() {
        FlowWorld world;
        AppModel model;
        StageLog log(model);
        model.start();
        QVERIFY(runTask(model.finished()).finished);
        QCOMPARE(model.stage(), Stage::Playing);
        QCOMPARE(log.stages, (QList<Stage>{Stage::GettingAres, Stage::GettingGame, Stage::Starting,
                                           Stage::Playing}));

        model.start(); // refused while playing
        QVERIFY(runTask(model.finished(), 0).finished);

        // The run's end is told once it has been judged.
        std::optional<Stage> atRunEnd;
        QObject::connect(&model, &AppModel::runEnded, &model, [&] { atRunEnd = model.stage(); });
        world.endEmulator();
        WAIT_VERIFY(atRunEnd);
        QCOMPARE(*atRunEnd, Stage::Idle);
        QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));

        // A cancelled download: the wait ends with the cancel shown.
        QVERIFY(QFile::remove(Paths::inSupport(Paths::gameFileName)));
        const ReplyGate& game = world.holdRom();
        model.start();
        QVERIFY(waitForStage(model, Stage::GettingGame));
        WAIT_VERIFY(game.reached());
        model.cancelTask();
        QVERIFY(runTask(model.finished()).finished);
        QCOMPARE(model.stage(), Stage::Idle);
        QCOMPARE(model.notice().value_or(QString()), kCancelled);
        QVERIFY(model.taskCancelled());
    }

    void secondPressWhileBusyIsRefused() {
        FlowWorld world;
        const ReplyGate& archive = world.holdArchive();
        AppModel model;
        model.start();
        QCOMPARE(model.stage(), Stage::GettingAres);
        const CancelHandle first = model.task();
        model.start();
        QCOMPARE(model.task(), first);
        // The first press's lookup was answered and its download has begun: a lookup that the
        // second press had sent at the same time would have come in by now.
        WAIT_VERIFY(archive.reached());
        QCOMPARE(world.githubRequests(), 1);
        model.cancelTask();
        QVERIFY(waitForStage(model, Stage::Idle));
    }

    // Only a run of the copy in "Ares" is the first run of an update: it rolls back when it
    // fails and lets the set-aside copy go when it works. A run of the player's own copy
    // decides nothing about either.
    void firstRunAfterAnUpdate_data() {
        QTest::addColumn<bool>("ownCopy");
        QTest::addColumn<bool>("runsWell");
        QTest::addColumn<bool>("oldCopyKept");
        QTest::addColumn<QString>("messageEnd"); // empty: no message
        QTest::newRow("our copy fails") << true << false << false
                                        << "The new Ares did not work, so the previous version "
                                           "was put back.";
        QTest::newRow("our copy works") << true << true << false << "";
        QTest::newRow("the player's copy fails") << false << false << true << Texts::runBlockedHint;
        QTest::newRow("the player's copy works") << false << true << true << "";
    }
    void firstRunAfterAnUpdate() {
        QFETCH(bool, ownCopy);
        QFETCH(bool, runsWell);
        QFETCH(bool, oldCopyKept);
        QFETCH(QString, messageEnd);
        TestHome home;
        PathWithoutAres noAres;
        // A run that quits with an error on standard error fails however long it took; the one
        // that works lasts until the test ends it.
        const ShortestNormalRun anyRunIsNormal(ShortestNormalRun::kAnyRun);
        const FakeAresOptions run =
            runsWell ? FakeAresOptions{.runsUntilEnded = true}
                     : FakeAresOptions{.stderrBytes = "Library not loaded\n", .exitStatus = 134};
        // A fresh update: the new copy in "Ares", the previous one set aside.
        const FakeAres fresh = makeFakeAres(Paths::inSupport(Paths::aresName), run);
        QDir().mkpath(Paths::inSupport(QStringLiteral("Ares-old/previous")));
        const FakeAres own = makeFakeAres(home.path() + QStringLiteral("/Applications"), run);
        if (!ownCopy) Settings::setExternalAresPath(own.bundle);
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);

        AppModel model;
        model.start();
        QVERIFY(waitForStage(model, Stage::Playing));
        if (runsWell) (ownCopy ? fresh : own).end();
        QVERIFY(waitForStage(model, Stage::Idle));
        QCOMPARE(own.ran(), !ownCopy);
        const QString message = model.errorMessage().value_or(QString());
        if (messageEnd.isEmpty())
            QVERIFY2(!model.errorMessage(), qPrintable(message));
        else
            QVERIFY2(message.endsWith(messageEnd), qPrintable(message));
        QCOMPARE(QFileInfo::exists(Paths::inSupport(QStringLiteral("Ares-old/previous"))),
                 oldCopyKept);
        // The new copy stays unless our own run of it failed.
        QCOMPARE(QFileInfo::exists(fresh.bundle), ownCopy ? runsWell : true);
    }
};

// The flows need an event loop for their downloads, programs and waits, but no window, so the
// tests run on a QCoreApplication.
QTEST_GUILESS_MAIN(TestPlayFlow)
#include "tst_playflow.moc"
