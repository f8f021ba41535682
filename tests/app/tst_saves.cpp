// The controller keeps the stored game's saves: a backup around each run, none for a game the
// player picked, saves moved aside for a different game, restoring, and resets.
#include "FakeAres.h"
#include "FlowWorld.h"
#include "ModelWait.h"
#include "PathWithoutAres.h"
#include "RomFixture.h"
#include "TestHome.h"
#include "app/AppModel.h"
#include "app/Texts.h"
#include "cli/SavesListing.h"
#include "install/Paths.h"
#include "install/disk/DiskSteps.h"
#include "saves/SaveBackup.h"
#include "saves/SaveFiles.h"
#include "saves/SaveKeeper.h"
#include "saves/SaveOwner.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using Stage = AppModel::Stage;

namespace {

const QString kEeprom = QStringLiteral("Rivvet64.eeprom");
const QString kState = QStringLiteral("Rivvet64.bs1");
const QByteArray kRivvet = RomHeader::named("RIVVET64", "NRVE");
const SaveOwner::Header kRivvetGame{QStringLiteral("RIVVET64"), QStringLiteral("NRVE")};

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An installed fake emulator that writes these saves beside the ROM it is given, then quits,
// or with `runsUntilEnded` runs on until the test ends it.
FakeAres installEmulator(const QByteArray& eeprom, const QByteArray& state,
                         bool runsUntilEnded = false) {
    FakeAresOptions options;
    options.saves = {{QStringLiteral(".eeprom"), eeprom}, {QStringLiteral(".bs1"), state}};
    options.runsUntilEnded = runsUntilEnded;
    return makeFakeAres(Paths::inSupport(Paths::aresName), options);
}

// Plays the stored game to the end of the run.
void playOnce(AppModel& model) {
    model.start();
    QVERIFY(waitForStage(model, Stage::Playing));
    QVERIFY(waitForStage(model, Stage::Idle));
}

QStringList backupNames() {
    QStringList names;
    for (const auto& backup : SaveBackup::list())
        names << backup.name;
    return names;
}

QMap<QString, QByteArray> filesOf(const QString& backup) {
    QMap<QString, QByteArray> files;
    const auto found = SaveBackup::find(backup, {});
    if (!found) return files;
    for (const auto& file : found->files)
        files[file.name] = readFile(SaveBackup::folder() + u'/' + backup + u'/' + file.name);
    return files;
}

// Writes past `bytes` fail with EFBIG while it lives, as on a disk that is full.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_saved{};
    sighandler_t m_signal;
};

} // namespace

class TestSaves : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    // A run that writes saves leaves a backup of them; an identical run adds none; a run that
    // changes one file adds a backup of that file; a game the player picked is never backed up.
    void runsAreBackedUp() {
        TestHome home;
        PathWithoutAres noAres;
        installEmulator("eeprom-1", "state-1");
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize, kRivvet);
        AppModel model;
        playOnce(model);
        QCOMPARE(backupNames().size(), 1);
        const QString first = backupNames().first();
        QCOMPARE(filesOf(first),
                 (QMap<QString, QByteArray>{{kState, "state-1"}, {kEeprom, "eeprom-1"}}));

        playOnce(model);
        QCOMPARE(backupNames(), QStringList{first});

        installEmulator("eeprom-1", "state-2");
        playOnce(model);
        QCOMPARE(backupNames().size(), 2);
        QCOMPARE(filesOf(backupNames().first()),
                 (QMap<QString, QByteArray>{{kState, "state-2"}, {kEeprom, "eeprom-1"}}));

        const QString own = home.path() + QStringLiteral("/mine/Other.z64");
        QDir().mkpath(QFileInfo(own).path());
        makeRom(own, kGoodRomSize);
        installEmulator("eeprom-3", "state-3");
        model.openROMFile(own);
        QVERIFY(waitForStage(model, Stage::Playing));
        QVERIFY(waitForStage(model, Stage::Idle));
        QCOMPARE(readFile(home.path() + QStringLiteral("/mine/Other.bs1")), QByteArray("state-3"));
        QCOMPARE(backupNames().size(), 2);
        QCOMPARE(readFile(Paths::inSupport(kState)), QByteArray("state-2"));

        // The stored game picked by hand, here through a link to its folder, is still the
        // stored game: ares keeps its saves beside it, with ours.
        const QString link = home.path() + QStringLiteral("/mine/support");
        QVERIFY(QFile::link(Paths::support(), link));
        installEmulator("eeprom-4", "state-4");
        model.openROMFile(link + u'/' + Paths::gameFileName);
        QVERIFY(waitForStage(model, Stage::Playing));
        QVERIFY(waitForStage(model, Stage::Idle));
        QCOMPARE(backupNames().size(), 3);
        QCOMPARE(filesOf(backupNames().first()),
                 (QMap<QString, QByteArray>{{kState, "state-4"}, {kEeprom, "eeprom-4"}}));
    }

    // A newer build of the same game keeps the saves; another game gets them moved aside.
    void addGameComparesOwners() {
        TestHome home;
        QDir().mkpath(Paths::support());
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize, kRivvet);
        writeFile(Paths::inSupport(kEeprom), "progress");
        writeFile(Paths::inSupport(kState), "state");
        AppModel model;

        const QString newer = home.path() + QStringLiteral("/newer.z64");
        makeRom(newer, kGoodRomSize + 4096, kRivvet);
        model.addGameFile(newer);
        QCOMPARE(model.notice().value_or(QString()), Texts::gameAdded);
        QCOMPARE(readFile(Paths::inSupport(kEeprom)), QByteArray("progress"));
        QCOMPARE(QFileInfo(Paths::inSupport(Paths::gameFileName)).size(), kGoodRomSize + 4096);

        const QString other = home.path() + QStringLiteral("/other.z64");
        makeRom(other, kGoodRomSize, RomHeader::named("SPACE THING", "NSTE"));
        model.addGameFile(other);
        QVERIFY(!model.errorMessage());
        const QString moved = backupNames().value(0);
        QCOMPARE(model.notice().value_or(QString()),
                 QStringLiteral("Game file added. Press the button to play. The saves of the "
                                "previous game were moved to Saves backup/%1.")
                     .arg(moved));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(kEeprom)));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(kState)));
        QCOMPARE(filesOf(moved),
                 (QMap<QString, QByteArray>{{kEeprom, "progress"}, {kState, "state"}}));

        // The other game is the owner now: adding it again moves nothing.
        writeFile(Paths::inSupport(kEeprom), "other progress");
        model.addGameFile(other);
        QCOMPARE(model.notice().value_or(QString()), Texts::gameAdded);
        QCOMPARE(readFile(Paths::inSupport(kEeprom)), QByteArray("other progress"));
    }

    // A damaged game is deleted after a backup, but its header names no owner: the fresh
    // download of the same game keeps the saves.
    void damagedGameNamesNoOwner() {
        TestHome home;
        PathWithoutAres noAres;
        installEmulator("eeprom", "state");
        makeRom(Paths::inSupport(Paths::gameFileName), 2'000'000,
                RomHeader::named("GARBLED", "XXXX"));
        writeFile(Paths::inSupport(kEeprom), "progress");
        AppModel model;
        model.start(); // refused: the damaged game is deleted
        QCOMPARE(model.stage(), Stage::Idle);
        QCOMPARE(model.errorMessage().value_or(QString()), Texts::damagedGame);
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        QCOMPARE(backupNames().size(), 1);
        QVERIFY(!QFileInfo::exists(SaveBackup::folder() + QStringLiteral("/owner.txt")));
    }

    // A downloaded game is compared like an added one: the same game again keeps its saves; a
    // file with a blank header names no game in particular, so it does not inherit them.
    void downloadedGameIsCompared_data() {
        QTest::addColumn<QByteArray>("secondHeader");
        QTest::addColumn<bool>("moved");
        QTest::newRow("the same game") << kRivvet << false;
        QTest::newRow("a blank header") << RomHeader::z64 << true;
    }
    void downloadedGameIsCompared() {
        QFETCH(QByteArray, secondHeader);
        QFETCH(bool, moved);
        FlowWorld world;
        installEmulator("eeprom", "state");
        AppModel model;
        playOnce(model); // downloads the game, which becomes the owner of what the run saves
        QCOMPARE(backupNames().size(), 1); // the run's saves; nothing was moved
        model.reset();
        world.serveGameWithHeader(secondHeader);
        installEmulator("eeprom", "state");
        model.start();
        QVERIFY(waitForStage(model, Stage::Playing));
        QVERIFY(waitForStage(model, Stage::Idle));
        // The first run's backup, and the one its saves were moved into before the second.
        QStringList holding;
        for (const QString& name : backupNames())
            if (filesOf(name) == QMap<QString, QByteArray>{{kEeprom, "eeprom"}, {kState, "state"}})
                holding << name;
        if (!moved) {
            QCOMPARE(holding.size(), 1);
            QVERIFY(!model.notice() || !model.notice()->contains(QStringLiteral("moved")));
            return;
        }
        // The run's moment belongs to the new game; the one before, kept for good, to the old.
        QCOMPARE(holding.size(), 3);
        const auto movedAside = SaveBackup::find(holding.at(1), {});
        QVERIFY(movedAside->kept);
        QCOMPARE(movedAside->game.title, QStringLiteral("RIVVET64"));
        QVERIFY(SaveBackup::find(holding.at(0), {})->game.title.isEmpty());
        QCOMPARE(model.notice().value_or(QString()), Texts::savesMoved(holding.at(1)));
    }

    // A game file swapped in by hand is caught before the next launch.
    void gameReplacedByHandIsCaughtAtLaunch() {
        TestHome home;
        PathWithoutAres noAres;
        installEmulator("eeprom", "state");
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize, kRivvet);
        AppModel model;
        playOnce(model);
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize,
                RomHeader::named("SPACE THING", "NSTE"));
        model.start();
        QVERIFY(waitForStage(model, Stage::Playing));
        const QString moved = backupNames().value(0);
        QCOMPARE(model.notice().value_or(QString()), Texts::savesMoved(moved));
        QCOMPARE(filesOf(moved),
                 (QMap<QString, QByteArray>{{kEeprom, "eeprom"}, {kState, "state"}}));
        QVERIFY(waitForStage(model, Stage::Idle));
    }

    // While the emulator runs a restore is refused and nothing changes; afterwards the backup
    // comes back byte for byte, and what it replaced is backed up first.
    void restore() {
        TestHome home;
        PathWithoutAres noAres;
        const QByteArray eeprom(2048, '\x5a'), state = QByteArray(1'000'000, '\x01') + "end";
        const FakeAres fake = installEmulator(eeprom, state, true);
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize, kRivvet);
        AppModel model;
        model.start();
        QVERIFY(waitForStage(model, Stage::Playing));
        WAIT_VERIFY(fake.started()); // its saves are written
        writeFile(Paths::inSupport(kEeprom), "newer");

        QVERIFY(!model.restoreSaves(SaveBackup::latest));
        QCOMPARE(model.errorMessage().value_or(QString()),
                 QStringLiteral("Ares is running. Quit it, then try again."));
        QCOMPARE(readFile(Paths::inSupport(kEeprom)), QByteArray("newer"));

        ::kill(pid_t(*fake.pid()), SIGTERM);
        QVERIFY(waitForStage(model, Stage::Idle));
        const QString runEnd = backupNames().value(0);
        QCOMPARE(filesOf(runEnd), (QMap<QString, QByteArray>{{kEeprom, "newer"}, {kState, state}}));

        writeFile(Paths::inSupport(kEeprom), "lost?");
        QVERIFY(model.restoreSaves(runEnd));
        QCOMPARE(readFile(Paths::inSupport(kEeprom)), QByteArray("newer"));
        QCOMPARE(readFile(Paths::inSupport(kState)), state);
        const QString before = backupNames().value(0);
        QVERIFY(before != runEnd);
        QCOMPARE(filesOf(before), (QMap<QString, QByteArray>{{kEeprom, "lost?"}, {kState, state}}));
        QCOMPARE(model.notice().value_or(QString()),
                 QStringLiteral("The saves of RIVVET64 (NRVE) from %1 were put back. The files "
                                "they replaced are in Saves backup/%2.")
                     .arg(runEnd, before));

        QVERIFY(!model.restoreSaves(QStringLiteral("2001-01-01_00-00-00")));
        QCOMPARE(model.errorMessage().value_or(QString()),
                 QStringLiteral("There is no backup called \u201C2001-01-01_00-00-00\u201D."));
    }

    // Restoring the oldest of 20 backups: the restore's own backup pushes it out of the keep
    // rule, yet it is put back whole before it goes.
    void restoreTheOldestKept() {
        TestHome home;
        QDir().mkpath(Paths::support());
        const QDateTime day(QDate(2026, 3, 1), QTime(10, 0));
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize, kRivvet);
        for (int i = 0; i < 20; ++i) {
            writeFile(Paths::inSupport(kState), "state " + QByteArray::number(i));
            QVERIFY(SaveBackup::backUpChanged(day.addSecs(i), kRivvetGame));
        }
        const QString oldest = backupNames().last();
        writeFile(Paths::inSupport(kState), "now");
        AppModel model;
        QVERIFY2(model.restoreSaves(oldest), qPrintable(model.errorMessage().value_or(QString())));
        QCOMPARE(readFile(Paths::inSupport(kState)), QByteArray("state 0"));
        QCOMPARE(backupNames().size(), 20);
        QVERIFY(!backupNames().contains(oldest));
    }

    void restoreWithoutBackups() {
        TestHome home;
        AppModel model;
        QVERIFY(!model.restoreSaves(SaveBackup::latest));
        QCOMPARE(model.errorMessage().value_or(QString()),
                 QStringLiteral("There is no backup of your saves yet."));
    }

    // A backup that cannot be written is said, and the game plays anyway.
    void failedBackupStillPlays() {
        TestHome home;
        PathWithoutAres noAres;
        installEmulator("eeprom", "state");
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize, kRivvet);
        writeFile(Paths::inSupport(kEeprom), "progress");
        writeFile(SaveBackup::folder(), "a file where the backups belong");
        AppModel model;
        model.start();
        QCOMPARE(model.stage(), Stage::Playing);
        QVERIFY2(model.notice().value_or(QString()).startsWith(
                     QStringLiteral("Your saves could not be backed up; they are still in place.")),
                 qPrintable(model.notice().value_or(QString())));
        QVERIFY(waitForStage(model, Stage::Idle));
        QCOMPARE(readFile(Paths::inSupport(kEeprom)), QByteArray("eeprom"));
    }

    // Saves of another game that cannot be moved aside would be overwritten by the stored game:
    // it does not start until they can go. Here the disk takes no file over 4 bytes.
    void savesOfAnotherGameThatCannotMoveStopTheLaunch() {
        TestHome home;
        PathWithoutAres noAres;
        const FakeAres ares = installEmulator("eeprom", "state");
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize,
                RomHeader::named("SPACE THING", "NSTE"));
        writeFile(Paths::inSupport(kEeprom), "progress in rivvet");
        SaveOwner::record({QStringLiteral("RIVVET64"), QStringLiteral("NRVE")});
        AppModel model;
        {
            const FileSizeLimit full(4);
            model.start();
        }
        QCOMPARE(model.stage(), Stage::Idle);
        QCOMPARE(model.errorMessage().value_or(QString()), Texts::savesNotMovedAside);
        QVERIFY(!model.errorDetails().isEmpty());
        QCOMPARE(readFile(Paths::inSupport(kEeprom)), QByteArray("progress in rivvet"));
        QVERIFY(ares.recordedArguments().isEmpty());

        // With room again they are moved, and the game plays.
        model.start();
        QVERIFY(waitForStage(model, Stage::Playing));
        const QString moved = backupNames().value(0);
        QCOMPARE(model.notice().value_or(QString()), Texts::savesMoved(moved));
        QCOMPARE(filesOf(moved), (QMap<QString, QByteArray>{{kEeprom, "progress in rivvet"}}));
        QVERIFY(waitForStage(model, Stage::Idle));
    }

    // An ares that keeps its saves elsewhere leaves nothing here to back up.
    void savesKeptElsewhere() {
        TestHome home;
        PathWithoutAres noAres;
        installEmulator("eeprom", "state");
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize, kRivvet);
        const QString settings = home.path() + QStringLiteral("/.local/share/ares/settings.bml");
        QDir().mkpath(QFileInfo(settings).path());
        writeFile(settings, "Paths\n  Saves: " + home.path().toUtf8() + "/saves/\n");
        AppModel model;
        playOnce(model);
        QVERIFY(!QFileInfo::exists(SaveBackup::folder()));
        QVERIFY(!model.restoreSaves(SaveBackup::latest));
        QCOMPARE(model.errorMessage().value_or(QString()),
                 Texts::savesElsewhere(home.path() + QStringLiteral("/saves/")));
    }

    // A scripted history of two games, with files created, changed and deleted across runs:
    // after each restore the files beside the game are byte for byte the moment restored,
    // what was there before is in a moment, and the listing names the game of each moment.
    void scriptedHistory() {
        using Files = QMap<QString, QByteArray>;
        TestHome home;
        QDir().mkpath(Paths::support());
        const QString romA = home.path() + QStringLiteral("/a.z64");
        const QString romB = home.path() + QStringLiteral("/b.z64");
        makeRom(romA, kGoodRomSize, kRivvet);
        makeRom(romB, kGoodRomSize, RomHeader::named("SPACE THING", "NSTE"));
        const QString rivvet = QStringLiteral("RIVVET64 (NRVE)");
        const QString space = QStringLiteral("SPACE THING (NSTE)");
        const QString pak = QStringLiteral("Rivvet64.pak");
        const auto live = [] {
            Files files;
            for (const QString& name : SaveFiles::liveNames())
                files[name] = readFile(Paths::inSupport(name));
            return files;
        };
        // A run of the game that leaves these changes (a null value: the file is deleted).
        const auto run = [](const Files& changes) {
            for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
                if (it.value().isNull())
                    QFile::remove(Paths::inSupport(it.key()));
                else
                    writeFile(Paths::inSupport(it.key()), it.value());
            }
            SaveKeeper::afterRun(QDateTime::currentDateTime());
            return backupNames().value(0);
        };
        AppModel model;
        // Restores `when`; `lost` names a restore after which what was there is in no moment.
        QString lost;
        const auto restore = [&](const QString& when, bool otherGame = false) {
            const Files before = live();
            const bool done = model.restoreSaves(when, otherGame);
            const QStringList names = backupNames();
            if (!before.isEmpty() &&
                std::none_of(names.cbegin(), names.cend(),
                             [&](const QString& name) { return filesOf(name) == before; }))
                lost += when + u' ';
            if (!done && live() != before) lost += QStringLiteral("(refused) ") + when + u' ';
            return done;
        };

        model.addGameFile(romA);
        const QString m1 = run({{kEeprom, "E1"}, {pak, "P1"}});
        const QString m2 = run({{pak, "P2"}});
        const QString m3 = run({{kEeprom, "E3"}, {kState, "S3"}});
        const QString m4 = run({{pak, QByteArray()}});
        QCOMPARE(filesOf(m2), (Files{{kEeprom, "E1"}, {pak, "P2"}}));
        QCOMPARE(filesOf(m4), (Files{{kEeprom, "E3"}, {kState, "S3"}}));

        // Each restore brings back exactly its moment; "latest" undoes the one before.
        const QList<std::pair<QString, QString>> restores{
            {m2, m2}, {SaveBackup::latest, m4}, {m1, m1}, {m3, m3}, {SaveBackup::latest, m1}};
        for (const auto& [when, moment] : restores) {
            const QString newest = backupNames().value(0);
            QVERIFY2(restore(when), qPrintable(model.errorMessage().value_or(when)));
            QCOMPARE(live(), filesOf(moment));
            const QString restored = when == SaveBackup::latest ? newest : when;
            QVERIFY2(model.notice()->startsWith(Texts::savesRestored(restored, rivvet)),
                     qPrintable(*model.notice()));
        }

        // Another game: the first one's saves are kept for good and leave.
        const QString m5 = run({{kEeprom, "E5"}});
        model.addGameFile(romB);
        QVERIFY(model.notice()->contains(Texts::savesMoved(backupNames().value(0))));
        const QString movedA = backupNames().value(0);
        QCOMPARE(filesOf(movedA), filesOf(m5));
        QCOMPARE(live(), Files());
        const QString b1 = run({{kEeprom, "B1"}});

        // A moment of the other game only when asked for.
        QVERIFY(!restore(m3));
        QCOMPARE(model.errorMessage().value_or(QString()),
                 Texts::anotherGamesBackup(m3, rivvet, space));
        QVERIFY(restore(m3, true));
        QCOMPARE(live(), filesOf(m3));
        QVERIFY(restore(SaveBackup::latest));
        QCOMPARE(live(), filesOf(b1));

        // The first game comes back with its newest moment.
        model.addGameFile(romA);
        QCOMPARE(live(), filesOf(m5));
        QVERIFY2(model.notice()->contains(Texts::savesBroughtBack(rivvet, movedA)),
                 qPrintable(*model.notice()));

        QCOMPARE(lost, QString());

        // The listing names each moment's game.
        const QStringList listing = SavesListing::lines(model);
        const auto listed = [&listing](const QString& name, const QString& game) {
            return std::any_of(listing.cbegin(), listing.cend(), [&](const QString& line) {
                return line.startsWith(QStringLiteral("  %1  %2, ").arg(name, game));
            });
        };
        for (const QString& name : {m1, m2, m3, m4, m5, movedA})
            QVERIFY2(listed(name, rivvet), qPrintable(name));
        QVERIFY(listed(b1, space));
    }

    // A save that something keeps writing is never taken along half copied: the change of
    // game is refused, and the stored game, its owner and its saves stay as they were.
    void changeOfGameRefusedWhileASaveIsWritten() {
        TestHome home;
        PathWithoutAres noAres;
        const FakeAres ares = installEmulator("eeprom", "state");
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize, kRivvet);
        writeFile(Paths::inSupport(kEeprom), QByteArray(2048, 'a'));
        writeFile(Paths::inSupport(kState), "state");
        SaveOwner::record(kRivvetGame);
        const QString other = home.path() + QStringLiteral("/other.z64");
        makeRom(other, kGoodRomSize, RomHeader::named("SPACE THING", "NSTE"));
        char version = 'a';
        const auto unwatch = qScopeGuard([] { DiskSteps::setObserver({}); });
        DiskSteps::setObserver([&version](const QString& step) {
            if (step != QStringLiteral("checking ") + kEeprom) return;
            QFile file(Paths::inSupport(kEeprom)); // rewritten in place while it is copied
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(2048, ++version));
        });
        AppModel model;
        model.addGameFile(other);
        QCOMPARE(model.errorMessage().value_or(QString()), Texts::savesInUse(kEeprom));
        QCOMPARE(SaveOwner::header(Paths::inSupport(Paths::gameFileName)), kRivvetGame);
        QCOMPARE(SaveOwner::recorded(), kRivvetGame);
        QCOMPARE(readFile(Paths::inSupport(kState)), QByteArray("state"));
        QCOMPARE(backupNames(), QStringList());

        // Swapped in by hand, the other game does not start over saves it would write on.
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize,
                RomHeader::named("SPACE THING", "NSTE"));
        model.start();
        QCOMPARE(model.stage(), Stage::Idle);
        QCOMPARE(model.errorMessage().value_or(QString()), Texts::savesInUse(kEeprom));
        QVERIFY(ares.recordedArguments().isEmpty());
        QCOMPARE(SaveOwner::recorded(), kRivvetGame);

        DiskSteps::setObserver({});
        model.start();
        QVERIFY(waitForStage(model, Stage::Playing));
        QVERIFY(model.notice()->startsWith(Texts::savesMoved(backupNames().value(0))));
        QVERIFY(waitForStage(model, Stage::Idle));
    }

    // A run-end backup of a file that keeps changing lacks it and says so; restored, it leaves
    // that file as it is and says so too.
    void partialMomentIsSaid() {
        TestHome home;
        PathWithoutAres noAres;
        installEmulator("eeprom", "state");
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize, kRivvet);
        AppModel model;
        int version = 0;
        {
            const auto unwatch = qScopeGuard([] { DiskSteps::setObserver({}); });
            DiskSteps::setObserver([&version](const QString& step) {
                // After the run, something goes on writing the eeprom as it is copied.
                if (step != QStringLiteral("checking ") + kEeprom ||
                    readFile(Paths::inSupport(kState)) != "state")
                    return;
                writeFile(Paths::inSupport(kEeprom),
                          "still written " + QByteArray::number(++version));
            });
            playOnce(model);
        }
        const QString partial = backupNames().value(0);
        QVERIFY(version > 0);
        QCOMPARE(model.notice().value_or(QString()), Texts::backupLacks(partial, {kEeprom}));
        QCOMPARE(filesOf(partial), (QMap<QString, QByteArray>{{kState, "state"}}));

        writeFile(Paths::inSupport(kState), "later");
        writeFile(Paths::inSupport(kEeprom), "later");
        QVERIFY(model.restoreSaves(partial));
        QCOMPARE(readFile(Paths::inSupport(kState)), QByteArray("state"));
        QCOMPARE(readFile(Paths::inSupport(kEeprom)), QByteArray("later"));
        QVERIFY2(model.notice()->contains(Texts::partialRestored({kEeprom})),
                 qPrintable(*model.notice()));
    }

    // A reset with no save files writes no owner record, and no backup folder.
    void resetWithoutSavesLeavesNoRecord() {
        TestHome home;
        QDir().mkpath(Paths::support());
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize, kRivvet);
        AppModel model;
        model.reset();
        QCOMPARE(model.notice().value_or(QString()), Texts::resetDone);
        QVERIFY(!QFileInfo::exists(SaveBackup::folder()));
    }

    // A reset keeps the saves (backed up before the game goes); with the saves too, all go.
    void resetKeepsSaves() {
        TestHome home;
        QDir().mkpath(Paths::support());
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize, kRivvet);
        writeFile(Paths::inSupport(kEeprom), "progress");
        QDir().mkpath(SaveBackup::folder() + QStringLiteral("/.incomplete-1"));
        AppModel model;
        model.reset();
        QCOMPARE(model.notice().value_or(QString()), Texts::resetDone);
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        QCOMPARE(readFile(Paths::inSupport(kEeprom)), QByteArray("progress"));
        QCOMPARE(backupNames().size(), 1);
        QVERIFY(!QFileInfo::exists(SaveBackup::folder() + QStringLiteral("/.incomplete-1")));

        model.reset(true);
        QCOMPARE(model.notice().value_or(QString()), Texts::resetDone);
        QVERIFY(!QFileInfo::exists(Paths::inSupport(kEeprom)));
        QVERIFY(!QFileInfo::exists(SaveBackup::folder()));
    }
};

QTEST_GUILESS_MAIN(TestSaves)
#include "tst_saves.moc"
