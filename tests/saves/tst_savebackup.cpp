// Moments of the stored game's saves on disk: what they hold and share, the keep rule, copies
// of files being written, kills part way, restoring, older backups, the owner's header and
// where ares says it keeps saves.
#include "KilledChild.h"
#include "RomFixture.h"
#include "TestHome.h"
#include "install/Paths.h"
#include "install/disk/DiskSteps.h"
#include "install/disk/Recovery.h"
#include "platform/PlatformError.h"
#include "saves/AresSavesSetting.h"
#include "saves/KeepRule.h"
#include "saves/SaveBackup.h"
#include "saves/SaveFiles.h"
#include "saves/SaveKeeper.h"
#include "saves/SaveMoment.h"
#include "saves/SaveOwner.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kEeprom = QStringLiteral("Rivvet64.eeprom");
const QString kState = QStringLiteral("Rivvet64.bs1");

// The generator writes whole 32-bit numbers, so it is told size / 4: 2048 bytes are 512 numbers.
// Fresh random content makes each new write of a save a real change.
QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// A failed check in a helper marks the test as failed but returns from this function only; the
// calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives a marker text instead of empty bytes, so a missing save is
// not mistaken for an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeSave(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(Paths::support());
    writeFile(Paths::inSupport(name), bytes);
}

// Every backup by name, with each file's bytes.
using Snapshot = QMap<QString, QMap<QString, QByteArray>>;
// A backup enters the map with its first file, so one without save files does not appear. Two
// snapshots compare equal when names and bytes agree, whatever order the list came in.
Snapshot snapshot() {
    Snapshot all;
    for (const SaveBackup::Backup& backup : SaveBackup::list())
        for (const SaveBackup::File& file : backup.files)
            all[backup.name][file.name] = readFile(backup.path + u'/' + file.name);
    return all;
}

// QDir leaves out names that begin with a dot unless Hidden is given. The tests use this to see
// that no unfinished work stays in the backup folder.
QStringList hiddenEntries() {
    return QDir(SaveBackup::folder())
        .entryList({QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

const SaveOwner::Header kGame{QStringLiteral("RIVVET64"), QStringLiteral("NRVE")};
const SaveOwner::Header kOther{QStringLiteral("SPACE THING"), QStringLiteral("NSTE")};

ino_t inode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The bytes the save files of every moment take on the disk, each hard-linked file once:
// {apparent size, allocated size}.
std::pair<qint64, qint64> spaceUsed() {
    QSet<ino_t> seen;
    qint64 apparent = 0, allocated = 0;
    for (const SaveBackup::Backup& backup : SaveBackup::list()) {
        for (const SaveBackup::File& file : backup.files) {
            struct stat st {};
            if (::stat(QFile::encodeName(backup.path + u'/' + file.name).constData(), &st) != 0 ||
                seen.contains(st.st_ino))
                continue;
            seen.insert(st.st_ino);
            apparent += st.st_size;
            allocated += qint64(st.st_blocks) * 512;
        }
    }
    return {apparent, allocated};
}

// Every moment under its name has its record, and holds the files the record names.
void verifyWhole() {
    for (const SaveBackup::Backup& backup : SaveBackup::list()) {
        const auto record = SaveMoment::read(backup.path);
        QVERIFY2(record, qPrintable(backup.name));
        QCOMPARE(backup.fileNames(), record->files);
    }
}

// A fixed time makes names predictable, since a backup is named after the time passed in and not
// after the clock: this one gives "2026-11-01_09-00-00".
const QDateTime kStart(QDate(2026, 11, 1), QTime(9, 0, 0));

} // namespace

class TestSaveBackup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    void onlySaveFilesCount_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("save");
        for (const char* name :
             {"Rivvet64.eeprom", "Rivvet64.ram", "Rivvet64.flash", "Rivvet64.rtc", "Rivvet64.pak",
              "Rivvet64.bs1", "Rivvet64.bs9", "Rivvet64.bs10", "Rivvet64.bsu", "Rivvet64.blu"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // These are near misses: a state without a number, unfinished copies with a suffix,
        // another game's name, and the right name in the wrong case.
        for (const char* name :
             {"Rivvet64.z64", "Rivvet64.z64-adding-1", "Rivvet64.bs", "Rivvet64.eeprom.restoring-1",
              "Other.eeprom", "rivvet64.eeprom", "Rivvet64.bsx"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void onlySaveFilesCount() {
        QFETCH(QString, name);
        QFETCH(bool, save);
        QCOMPARE(SaveFiles::isSaveName(name), save);
    }

    // A moment holds every save file; an unchanged file is a hard link to its previous copy and
    // never to the live file; unchanged saves make no moment; a deleted save is left out.
    void momentsAreWholeAndLinked() {
        TestHome home;
        const QByteArray eeprom = randomBytes(2048), state = randomBytes(300'000);
        writeSave(kEeprom, eeprom);
        writeSave(kState, state);
        writeSave(Paths::gameFileName, "not a save");
        QVERIFY(!QFileInfo::exists(SaveBackup::folder()));

        const auto first = SaveBackup::backUpChanged(kStart, kGame);
        QVERIFY(first);
        QCOMPARE(first->name, QStringLiteral("2026-11-01_09-00-00"));
        QCOMPARE(snapshot(), (Snapshot{{first->name, {{kState, state}, {kEeprom, eeprom}}}}));
        QCOMPARE(SaveBackup::find(first->name, kOther)->game, kGame);
        QVERIFY(!SaveBackup::backUpChanged(kStart.addSecs(60), kGame));

        // Same size, one byte different: still a change. Same second: "-2".
        QByteArray changed = state;
        changed[150'000] = char(changed[150'000] ^ 1);
        writeSave(kState, changed);
        const auto second = SaveBackup::backUpChanged(kStart, kGame);
        QVERIFY(second);
        QCOMPARE(second->name, QStringLiteral("2026-11-01_09-00-00-2"));
        QCOMPARE(snapshot().value(second->name),
                 (QMap<QString, QByteArray>{{kState, changed}, {kEeprom, eeprom}}));
        const auto inMoment = [](const QString& moment, const QString& file) {
            return inode(SaveBackup::folder() + u'/' + moment + u'/' + file);
        };
        QCOMPARE(inMoment(second->name, kEeprom), inMoment(first->name, kEeprom));
        QVERIFY(inMoment(second->name, kState) != inMoment(first->name, kState));
        QVERIFY(inode(Paths::inSupport(kEeprom)) != inMoment(first->name, kEeprom));

        // A save deleted since is not in the next moment; the other game has none.
        QVERIFY(QFile::remove(Paths::inSupport(kState)));
        const auto third = SaveBackup::backUpChanged(kStart.addSecs(1), kGame);
        QVERIFY(third);
        QCOMPARE(snapshot().value(third->name), (QMap<QString, QByteArray>{{kEeprom, eeprom}}));
        QCOMPARE(SaveBackup::find(SaveBackup::latest, kGame)->name, third->name);
        QVERIFY(!SaveBackup::find(SaveBackup::latest, kOther));
        QCOMPARE(SaveBackup::momentOfLive(kStart.addSecs(2), kGame)->name, third->name);
        verifyWhole();
        QVERIFY(hiddenEntries().isEmpty());
    }

    // Thirty days of play, four runs a day, every run changing one file and never the other:
    // the unchanged file is in every kept moment, once on the disk.
    void keepRuleOverThirtyDays_data() {
        QTest::addColumn<QString>("unchanged");
        QTest::addColumn<qsizetype>("unchangedSize");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<qsizetype>("changedSize");
        QTest::newRow("Controller Pak kept, save state played")
            << QStringLiteral("Rivvet64.pak") << qsizetype(32'768) << kState << qsizetype(100'000);
        QTest::newRow("save state kept, eeprom played")
            << kState << qsizetype(8'000'000) << kEeprom << qsizetype(2048);
    }
    void keepRuleOverThirtyDays() {
        QFETCH(QString, unchanged);
        QFETCH(qsizetype, unchangedSize);
        QFETCH(QString, changed);
        QFETCH(qsizetype, changedSize);
        TestHome home;
        const QByteArray unchangedBytes = randomBytes(unchangedSize);
        writeSave(unchanged, unchangedBytes);
        QStringList made;
        qint64 copied = 0;
        for (int day = 0; day < 30; ++day) {
            for (int run = 0; run < 4; ++run) {
                writeSave(changed, randomBytes(changedSize));
                const QDateTime now = kStart.addDays(day).addSecs(run * 3600);
                made << SaveBackup::backUpChanged(now, kGame).value_or(SaveBackup::Made{}).name;
                SaveBackup::prune();
                copied += changedSize;
            }
            // Two days without play leave gaps in the calendar.
            if (day == 20) day += 2;
        }
        QStringList expected = made.mid(made.size() - 20); // the 20 newest
        QMap<QDate, QString> newestOfDay;
        for (const QString& name : made)
            newestOfDay[QDate::fromString(name.left(10), QStringLiteral("yyyy-MM-dd"))] = name;
        const QList<QDate> days = newestOfDay.keys();
        for (qsizetype i = days.size() - 7; i < days.size(); ++i)
            if (!expected.contains(newestOfDay.value(days.at(i))))
                expected << newestOfDay.value(days.at(i));
        expected.sort();
        QStringList kept;
        for (const auto& backup : SaveBackup::list())
            kept << backup.name;
        kept.sort();
        QCOMPARE(kept, expected);
        QVERIFY(kept.size() > 20); // the rule reached back past the 20 newest
        QVERIFY(hiddenEntries().isEmpty());

        // The unchanged file is in every kept moment, all of them one file; the space grows by
        // the changed bytes of each kept moment only.
        const ino_t unchangedCopy =
            inode(SaveBackup::folder() + u'/' + kept.first() + u'/' + unchanged);
        const Snapshot all = snapshot();
        for (const QString& name : kept) {
            QCOMPARE(all.value(name).value(unchanged), unchangedBytes);
            QCOMPARE(inode(SaveBackup::folder() + u'/' + name + u'/' + unchanged), unchangedCopy);
        }
        const auto [apparent, allocated] = spaceUsed();
        QCOMPARE(apparent, unchangedBytes.size() + kept.size() * changedSize);
        qint64 listed = 0;
        for (const auto& backup : SaveBackup::list())
            listed += backup.bytes();
        qInfo("%d runs, %lld bytes changed in all; %lld moments kept, listing %lld bytes; on the "
              "disk %lld bytes (%lld allocated); copies without links would take %lld",
              int(made.size()), copied, qint64(kept.size()), listed, apparent, allocated,
              kept.size() * (changedSize + unchangedBytes.size()));
        QVERIFY(!SaveBackup::backUpChanged(kStart.addDays(31), kGame));
    }

    // Saves moved aside for another game are in their moment only: weeks of play of the new
    // game, and moments past the size limit, never take them.
    void movedSavesOutliveTheKeepRule() {
        TestHome home;
        const QByteArray eeprom = randomBytes(2048);
        writeSave(kEeprom, eeprom);
        const QString moved = SaveBackup::moveLive(kStart, kGame).value_or(QString());
        QVERIFY(!moved.isEmpty());
        QVERIFY(!QFileInfo::exists(Paths::inSupport(kEeprom)));
        QVERIFY(SaveBackup::find(moved, kGame)->kept);

        for (int day = 1; day <= 30; ++day) {
            writeSave(kState, randomBytes(day == 30 ? 300'000 : 1024));
            QVERIFY(SaveBackup::backUpChanged(kStart.addDays(day), kOther));
            SaveBackup::prune();
        }
        QCOMPARE(snapshot().value(moved), (QMap<QString, QByteArray>{{kEeprom, eeprom}}));
        QCOMPARE(SaveBackup::list().size(), KeepRule::newestKept + 1);
        QCOMPARE(SaveBackup::find(SaveBackup::latest, kGame)->name, moved);

        // Alone the moved moment does not count towards the limits either.
        QList<KeepRule::Entry> entries{
            {QStringLiteral("new"), QDate(2026, 11, 30), 400'000'000, false, {}, {}},
            {QStringLiteral("moved"), QDate(2026, 1, 1), 300'000'000, true, {}, {}},
            {QStringLiteral("old"), QDate(2026, 11, 29), 50'000'000, false, {}, {}}};
        QCOMPARE(KeepRule::toRemove(entries), QStringList());
    }

    void sizeLimit_data() {
        QTest::addColumn<QList<qint64>>("megabytes"); // newest first, one a day
        QTest::addColumn<qint64>("shared");           // MB in each, one file linked by all
        QTest::addColumn<int>("kept");
        QTest::newRow("under the limit") << QList<qint64>{100, 100, 100, 100} << 0ll << 4;
        QTest::newRow("exactly the limit") << QList<qint64>{250, 250} << 0ll << 2;
        QTest::newRow("oldest go first") << QList<qint64>{200, 200, 200, 10} << 0ll << 2;
        QTest::newRow("newest alone too big") << QList<qint64>{600, 10} << 0ll << 1;
        QTest::newRow("a linked file counts once") << QList<qint64>{10, 10, 10, 10} << 400ll << 4;
        QTest::newRow("linked, then too much") << QList<qint64>{30, 30, 60} << 400ll << 2;
    }
    void sizeLimit() {
        QFETCH(QList<qint64>, megabytes);
        QFETCH(qint64, shared);
        QFETCH(int, kept);
        QList<KeepRule::Entry> entries;
        for (qsizetype i = 0; i < megabytes.size(); ++i) {
            KeepRule::Entry entry{QString::number(i),
                                  QDate(2026, 11, 30).addDays(-i),
                                  (megabytes.at(i) + shared) * 1'000'000,
                                  false,
                                  {},
                                  {}};
            if (shared > 0)
                entry.pieces = {{QStringLiteral("shared"), shared * 1'000'000},
                                {QString::number(i), megabytes.at(i) * 1'000'000}};
            entries << entry;
        }
        QStringList removed;
        for (qsizetype i = megabytes.size() - 1; i >= kept; --i)
            removed << QString::number(i);
        QCOMPARE(KeepRule::toRemove(entries), removed);
    }

    // The 20 newest are counted per game: a game played much pushes out none of another's.
    void keepRuleCountsPerGame() {
        QList<KeepRule::Entry> entries;
        for (int i = 0; i < 30; ++i)
            entries.append({QStringLiteral("a%1").arg(i, 2, 10, QChar(u'0')),
                            QDate(2026, 11, 30),
                            1000,
                            false,
                            QStringLiteral("A"),
                            {}});
        for (int i = 0; i < 3; ++i)
            entries.append({QStringLiteral("b%1").arg(i),
                            QDate(2026, 1, 1).addDays(i),
                            1000,
                            false,
                            QStringLiteral("B"),
                            {}});
        QStringList removed;
        for (int i = 29; i >= 20; --i)
            removed << QStringLiteral("a%1").arg(i, 2, 10, QChar(u'0'));
        QCOMPARE(KeepRule::toRemove(entries), removed);
    }

    // A file rewritten while it is copied is copied again; one that keeps changing is left out
    // of a backup (which says so), and stops a move with nothing changed.
    void filesBeingWritten_data() {
        QTest::addColumn<int>("rewrites"); // how many tries see the file change under them
        QTest::newRow("once") << 1;
        QTest::newRow("every try") << 100;
    }
    void filesBeingWritten() {
        QFETCH(int, rewrites);
        TestHome home;
        const QByteArray state = randomBytes(50'000);
        writeSave(kState, state);
        writeSave(kEeprom, QByteArray(2048, 'a'));
        int seen = 0;
        char version = 'a';
        const auto unwatch = qScopeGuard([] { DiskSteps::setObserver({}); });
        DiskSteps::setObserver([&](const QString& step) {
            if (step != QStringLiteral("checking ") + kEeprom || seen++ >= rewrites) return;
            // A writer in place: same size, new bytes, between the copy and its check.
            ++version;
            QFile file(Paths::inSupport(kEeprom));
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(2048, version));
        });
        const auto made = SaveBackup::backUpChanged(kStart, kGame);
        QVERIFY(made);
        const bool keepsChanging = rewrites > 5;
        const auto moment = SaveBackup::find(made->name, kGame);
        QVERIFY(moment);
        if (keepsChanging) {
            QCOMPARE(made->leftOut, QStringList{kEeprom});
            QCOMPARE(moment->state, SaveMoment::State::Partial);
            QCOMPARE(moment->leftOut, QStringList{kEeprom});
            QCOMPARE(snapshot().value(made->name), (QMap<QString, QByteArray>{{kState, state}}));
        } else {
            QCOMPARE(made->leftOut, QStringList());
            QCOMPARE(moment->state, SaveMoment::State::Whole);
            QCOMPARE(
                snapshot().value(made->name),
                (QMap<QString, QByteArray>{{kState, state}, {kEeprom, QByteArray(2048, 'b')}}));
        }

        // A move of saves that keep changing: refused, nothing moved, no moment made.
        seen = 0;
        const Snapshot before = snapshot();
        if (keepsChanging) {
            QVERIFY_THROWS_EXCEPTION(SaveBackup::FileInUse, SaveBackup::moveLive(kStart, kGame));
            QCOMPARE(snapshot(), before);
            QVERIFY(QFileInfo::exists(Paths::inSupport(kState)));
            QVERIFY(readFile(Paths::inSupport(kEeprom)) != QByteArray("<unreadable>"));
        } else {
            QVERIFY(SaveBackup::moveLive(kStart, kGame));
            QVERIFY(!QFileInfo::exists(Paths::inSupport(kEeprom)));
        }
        QVERIFY(hiddenEntries().isEmpty());
        verifyWhole();
    }

    // An ares outside Cartwheel rewriting the eeprom in place all the while: every copy in a
    // moment is one whole version of the file, never a mix or a short read.
    void concurrentWriterNeverTearsACopy_data() {
        QTest::addColumn<int>("pauseMs"); // between two versions
        QTest::newRow("every 50 ms, as reported") << 50;
        QTest::newRow("without a pause") << 0;
    }
    void concurrentWriterNeverTearsACopy() {
        QFETCH(int, pauseMs);
        TestHome home;
        constexpr qsizetype kSize = 128 * 1024;
        writeSave(kEeprom, QByteArray(kSize, '\0'));
        writeSave(kState, randomBytes(4096));
        std::atomic<bool> stop = false;
        std::atomic<int> versions = 0;
        std::thread writer([&] {
            // The whole file rewritten in place, in one write as ares does. How many copies meet
            // a write depends on the machine; none may hold a torn one.
            const int fd =
                ::open(QFile::encodeName(Paths::inSupport(kEeprom)).constData(), O_WRONLY);
            QByteArray bytes(kSize, '\0');
            for (int v = 1; !stop; ++v) {
                bytes.fill(char(v % 251 + 1));
                if (::pwrite(fd, bytes.constData(), size_t(kSize), 0) != kSize) return;
                versions = v;
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            }
            ::close(fd);
        });
        int whole = 0, leftOut = 0;
        for (int i = 0; i < 30; ++i) {
            writeSave(kState, randomBytes(4096));
            const auto made = SaveBackup::backUpChanged(kStart.addSecs(i), kGame);
            QVERIFY(made && !made->name.isEmpty());
            (made->leftOut.isEmpty() ? whole : leftOut)++;
        }
        stop = true;
        writer.join();
        // Once the writer is gone the file is stable, and the next moment holds it.
        const auto last = SaveBackup::momentOfLive(kStart.addSecs(60), kGame);
        QVERIFY(last);
        QCOMPARE(last->leftOut, QStringList());
        QVERIFY(SaveBackup::find(last->name, kGame)->fileNames().contains(kEeprom));
        for (const SaveBackup::Backup& backup : SaveBackup::list()) {
            const QByteArray copy = snapshot().value(backup.name).value(kEeprom);
            if (!backup.fileNames().contains(kEeprom)) {
                QCOMPARE(backup.leftOut, QStringList{kEeprom});
                continue;
            }
            QCOMPARE(copy.size(), kSize);
            QCOMPARE(copy.count(copy.at(0)), kSize); // one version throughout
        }
        qInfo("%d versions written; %d moments held the eeprom, %d left it out", int(versions),
              whole, leftOut);
    }

    // A process killed after any one step of a backup, a prune, a move, a restore or a change
    // of game: every moment under its name stays whole, none is half made, nothing is lost,
    // and recovery clears what is left. A change of game then carries on to the end.
    void killAtEachStep_data() {
        QTest::addColumn<QString>("work");
        QTest::newRow("backup") << QStringLiteral("backup");
        QTest::newRow("backup that prunes") << QStringLiteral("prune");
        QTest::newRow("move") << QStringLiteral("move");
        QTest::newRow("restore") << QStringLiteral("restore");
        QTest::newRow("change of game") << QStringLiteral("switch");
    }
    void killAtEachStep() {
        QFETCH(QString, work);
        TestHome home;
        const QByteArray eeprom = randomBytes(4096), state = randomBytes(200'000);
        const QByteArray nextState = randomBytes(250'000), pak = randomBytes(32'768);
        const QByteArray otherEeprom = randomBytes(512);
        const QString otherRom = home.path() + QStringLiteral("/other.z64");
        makeRom(otherRom, kGoodRomSize, RomHeader::named("SPACE THING", "NSTE"));
        const int earlier = work == QStringLiteral("prune") ? KeepRule::newestKept : 1;
        QList<QByteArray> earlierStates;
        for (int i = 1; i < earlier; ++i)
            earlierStates << randomBytes(1000);
        // The same history every round: the other game's moment, then this game's.
        const auto prepare = [&] {
            QDir(Paths::support()).removeRecursively();
            writeSave(kEeprom, otherEeprom);
            QVERIFY(SaveBackup::backUpChanged(kStart.addSecs(-60), kOther));
            QVERIFY(QFile::remove(Paths::inSupport(kEeprom)));
            writeSave(kEeprom, eeprom);
            writeSave(kState, state);
            QVERIFY(SaveBackup::backUpChanged(kStart, kGame));
            for (int i = 1; i < earlier; ++i) {
                writeSave(kState, earlierStates.at(i - 1));
                QVERIFY(SaveBackup::backUpChanged(kStart.addSecs(i), kGame));
            }
            writeSave(kState, nextState);
            writeSave(QStringLiteral("Rivvet64.pak"), pak);
            SaveOwner::record(kGame);
        };
        prepare();
        const Snapshot before = snapshot();
        const QString oldest = SaveBackup::list().at(SaveBackup::list().size() - 2).name;
        const QMap<QString, QByteArray> live{
            {kEeprom, eeprom}, {kState, nextState}, {QStringLiteral("Rivvet64.pak"), pak}};
        const auto liveNow = [] {
            QMap<QString, QByteArray> files;
            for (const QString& name : SaveFiles::liveNames())
                files[name] = readFile(Paths::inSupport(name));
            return files;
        };
        const auto doWork = [&] {
            const QDateTime now = kStart.addDays(1);
            if (work == QStringLiteral("move")) {
                SaveBackup::moveLive(now, kGame);
            } else if (work == QStringLiteral("restore")) {
                SaveBackup::momentOfLive(now, kGame);
                SaveBackup::restore(*SaveBackup::find(oldest, kGame));
            } else if (work == QStringLiteral("switch")) {
                SaveKeeper::beforeNewGame(now, otherRom);
            } else if (SaveBackup::backUpChanged(now, kGame) && work == QStringLiteral("prune")) {
                SaveBackup::prune();
            }
        };

        for (int killAfter = 1;; ++killAfter) {
            QVERIFY2(killAfter < 80, "the work never got through");
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                killAfterStep(killAfter);
                try {
                    doWork();
                } catch (...) {
                    ::_exit(3);
                }
                ::_exit(0);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            const bool killed = WIFSIGNALED(status);
            QVERIFY2(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0),
                     qPrintable(QStringLiteral("the work failed after step %1").arg(killAfter)));

            // Every moment under its name is one of those before, or the new one, whole.
            verifyWhole();
            const Snapshot after = snapshot();
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                if (before.contains(it.key()))
                    QCOMPARE(it.value(), before.value(it.key()));
                else
                    QCOMPARE(it.value(), live);
            }
            for (const QString& name : before.keys()) {
                // Only the keep rule's oldest may go, and only when a new one came.
                if (!after.contains(name))
                    QVERIFY(work == QStringLiteral("prune") && name == oldest &&
                            after.size() == before.size());
            }
            // Each save that was beside the game is there still, or in the new moment.
            const QMap<QString, QByteArray> now = liveNow();
            const bool newMoment = after.size() > before.size() ||
                                   (work == QStringLiteral("prune") && !after.contains(oldest));
            for (auto it = live.cbegin(); it != live.cend(); ++it) {
                const bool there = now.value(it.key()) == it.value();
                const bool restored = work == QStringLiteral("restore") &&
                                      now.value(it.key()) == before.value(oldest).value(it.key());
                const bool other = work == QStringLiteral("switch") && it.key() == kEeprom &&
                                   now.value(it.key()) == otherEeprom;
                QVERIFY2(
                    there || ((restored || other || !now.contains(it.key())) && newMoment),
                    qPrintable(QStringLiteral("%1 after step %2").arg(it.key()).arg(killAfter)));
            }

            Recovery::run();
            SaveBackup::removeLeftovers();
            SaveKeeper::carryOn();
            QCOMPARE(hiddenEntries(), QStringList());
            QCOMPARE(QDir(Paths::support())
                         .entryList({QStringLiteral("*.restoring-*")}, QDir::Files | QDir::Hidden),
                     QStringList());
            if (work == QStringLiteral("switch")) {
                // Put right, the saves beside the game are one game's, whole: the outgoing
                // game's (the game file was not replaced yet) or the incoming game's.
                const QMap<QString, QByteArray> putRight = liveNow();
                QVERIFY2(putRight == live ||
                             putRight == (QMap<QString, QByteArray>{{kEeprom, otherEeprom}}),
                         qPrintable(QStringLiteral("after step %1: %2")
                                        .arg(killAfter)
                                        .arg(SaveFiles::liveNames().join(u' '))));
                // Carried on, the change of game ends as one that was never cut short.
                makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize,
                        RomHeader::named("RIVVET64", "NRVE"));
                SaveKeeper::beforeNewGame(kStart.addDays(2), otherRom);
                QVERIFY2(liveNow() == (QMap<QString, QByteArray>{{kEeprom, otherEeprom}}),
                         qPrintable(QStringLiteral("carried on after step %1: %2")
                                        .arg(killAfter)
                                        .arg(SaveFiles::liveNames().join(u' '))));
                QCOMPARE(SaveOwner::recorded(), kOther);
                const auto moved = SaveBackup::find(SaveBackup::latest, kGame);
                QVERIFY(moved->kept);
                QCOMPARE(snapshot().value(moved->name), live);
                verifyWhole();
            }
            if (!killed) {
                QVERIFY2(killAfter > 2, "the work passed too few steps to be killed in between");
                break;
            }
            prepare();
        }
    }

    // Restoring puts back exactly the moment: a whole moment's files in place and the others
    // gone; a partial one leaves alone the files it lacks; an older fragment is laid over.
    void restoreByState_data() {
        QTest::addColumn<int>("state");
        QTest::newRow("whole") << int(SaveMoment::State::Whole);
        QTest::newRow("partial") << int(SaveMoment::State::Partial);
        QTest::newRow("fragment") << int(SaveMoment::State::Fragment);
    }
    void restoreByState() {
        QFETCH(int, state);
        TestHome home;
        const QByteArray eeprom = randomBytes(2048), bs1 = randomBytes(3'000'000);
        writeSave(kEeprom, eeprom);
        writeSave(kState, bs1);
        const QString name = SaveBackup::backUpChanged(kStart, kGame)->name;
        const QString momentPath = SaveBackup::folder() + u'/' + name;
        // A partial moment that lacks the pak, or a fragment as an older Cartwheel made it.
        const QString pakName = QStringLiteral("Rivvet64.pak");
        if (state == int(SaveMoment::State::Partial))
            writeFile(
                momentPath + u'/' + SaveMoment::recordName,
                SaveMoment::format(
                    {kGame, SaveMoment::State::Partial, false, {kEeprom, kState}, {pakName}}));
        if (state == int(SaveMoment::State::Fragment))
            QVERIFY(QFile::remove(momentPath + u'/' + SaveMoment::recordName));
        const QByteArray pak = randomBytes(32768), bsu = randomBytes(100);
        writeSave(kEeprom, randomBytes(2048));
        writeSave(kState, randomBytes(10));
        writeSave(pakName, pak);
        writeSave(QStringLiteral("Rivvet64.bsu"), bsu);

        const auto backup = SaveBackup::find(name, kGame);
        QCOMPARE(int(backup->state), state);
        SaveBackup::restore(*backup);
        QCOMPARE(readFile(Paths::inSupport(kEeprom)), eeprom);
        QCOMPARE(readFile(Paths::inSupport(kState)), bs1);
        QStringList expected{kEeprom, kState};
        if (state != int(SaveMoment::State::Whole)) expected << pakName;
        if (state == int(SaveMoment::State::Fragment)) expected << QStringLiteral("Rivvet64.bsu");
        expected.sort();
        QCOMPARE(SaveFiles::liveNames(), expected);
        QVERIFY(inode(Paths::inSupport(kEeprom)) != inode(momentPath + u'/' + kEeprom));
        QCOMPARE(snapshot().value(name),
                 (QMap<QString, QByteArray>{{kEeprom, eeprom}, {kState, bs1}}));

        // A folder in the way of a save: the error names the save, and no work file stays.
        QVERIFY(QFile::remove(Paths::inSupport(kEeprom)));
        QVERIFY(QDir().mkpath(Paths::inSupport(kEeprom)));
        try {
            SaveBackup::restore(*backup);
            QFAIL("restored over a folder");
        } catch (const PlatformError& error) {
            QVERIFY2(error.description().contains(u'\u201C' + kEeprom + u'\u201D'),
                     qPrintable(error.description()));
        }
        QCOMPARE(SaveBackup::leftovers(), QStringList());
    }

    // Backups as an older Cartwheel left them: a fragment belongs to the game named in the next
    // newer backup of moved saves, else to the recorded owner; read once, that stays.
    void olderBackupsAreAttributed() {
        TestHome home;
        const auto lay = [](const QString& name, const QMap<QString, QByteArray>& files) {
            QDir().mkpath(SaveBackup::folder() + u'/' + name);
            for (auto it = files.cbegin(); it != files.cend(); ++it)
                writeFile(SaveBackup::folder() + u'/' + name + u'/' + it.key(), it.value());
        };
        const QByteArray rivvet = "title=RIVVET64\ncode=NRVE\n";
        lay(QStringLiteral("2026-10-01_10-00-00"), {{kEeprom, "e1"}, {kState, "s1"}});
        lay(QStringLiteral("2026-10-02_10-00-00"), {{kState, "s2"}});
        lay(QStringLiteral("2026-10-03_10-00-00"),
            {{kEeprom, "e1"}, {kState, "s2"}, {SaveBackup::movedNoteName, rivvet}});
        lay(QStringLiteral("2026-10-04_10-00-00"), {{kEeprom, "o1"}});
        lay(QStringLiteral("2026-10-05_10-00-00"),
            {{kEeprom, "o1"}, {SaveBackup::movedNoteName, "title=SPACE THING\ncode=NSTE\n"}});
        lay(QStringLiteral("2026-10-06_10-00-00"), {{kEeprom, "t1"}});
        writeFile(SaveBackup::folder() + u'/' + SaveOwner::recordName,
                  "title=THIRD GAME\ncode=NTGE\n");
        const SaveOwner::Header third{QStringLiteral("THIRD GAME"), QStringLiteral("NTGE")};

        using State = SaveMoment::State;
        struct Expected {
            SaveOwner::Header game;
            State state;
            bool kept;
        };
        const QList<Expected> expected{
            {third, State::Fragment, false},  {kOther, State::Whole, true},
            {kOther, State::Fragment, false}, {kGame, State::Whole, true},
            {kGame, State::Fragment, false},  {kGame, State::Fragment, false}};
        const auto check = [&expected] {
            const QList<SaveBackup::Backup> backups = SaveBackup::list();
            QCOMPARE(backups.size(), expected.size());
            for (qsizetype i = 0; i < backups.size(); ++i) {
                QCOMPARE(backups.at(i).game, expected.at(i).game);
                QCOMPARE(backups.at(i).state, expected.at(i).state);
                QCOMPARE(backups.at(i).kept, expected.at(i).kept);
            }
        };
        check();
        SaveBackup::attributeOlder();
        for (const auto& backup : SaveBackup::list())
            QVERIFY(backup.recorded);
        // Another owner later changes nothing of what was read.
        SaveOwner::record(kGame);
        check();
        QCOMPARE(SaveBackup::find(SaveBackup::latest, kGame)->name,
                 QStringLiteral("2026-10-03_10-00-00"));
    }

    // The owner is the same in all rows, title RIVVET64 and code NRVE; the columns describe the
    // next game. Both parts have to agree, and a blank part is never enough to call two games the
    // same.
    void sameGameByHeader_data() {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<bool>("same");
        QTest::newRow("newer build") << QByteArray("RIVVET64") << QByteArray("NRVE") << true;
        QTest::newRow("other title") << QByteArray("OTHER GAME") << QByteArray("NRVE") << false;
        QTest::newRow("other code") << QByteArray("RIVVET64") << QByteArray("NRVJ") << false;
        QTest::newRow("blank title") << QByteArray("") << QByteArray("NRVE") << false;
        QTest::newRow("blank code") << QByteArray("RIVVET64") << QByteArray("") << false;
    }
    void sameGameByHeader() {
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, code);
        QFETCH(bool, same);
        TestHome home;
        const QString owner = home.path() + QStringLiteral("/owner.z64");
        const QString next = home.path() + QStringLiteral("/next.z64");
        makeRom(owner, kGoodRomSize, RomHeader::named("RIVVET64", "NRVE"));
        makeRom(next, kGoodRomSize, RomHeader::named(title, code));
        const auto header = SaveOwner::header(owner);
        QCOMPARE(header->title, QStringLiteral("RIVVET64"));
        QCOMPARE(header->code, QStringLiteral("NRVE"));
        QCOMPARE(SaveOwner::sameGame(header, SaveOwner::header(next)), same);

        // The record outlives the game file.
        SaveOwner::record(*SaveOwner::header(next));
        // This also holds for rows with a blank title or code: the record keeps the header as
        // read, and judging it is left to sameGame.
        QCOMPARE(SaveOwner::recorded(), SaveOwner::header(next));
    }

    void headerOfAShortFile() {
        TestHome home;
        const QString rom = home.path() + QStringLiteral("/short.z64");
        // Cut to 0x3C = 60 bytes, the file ends inside the 64-byte header, so there is nothing
        // complete to read.
        writeFile(rom, RomHeader::named("RIVVET64", "NRVE").left(0x3C));
        QVERIFY(!SaveOwner::header(rom));
        // Two empty optionals compare equal in C++, so sameGame cannot rely on plain equality: two
        // unknown games are not the same game.
        QVERIFY(!SaveOwner::sameGame(std::nullopt, std::nullopt));
    }

    void aresSavesValue_data() {
        QTest::addColumn<QByteArray>("bml");
        QTest::addColumn<QString>("saves");
        // The key is there with nothing after it, which reads the same as no key at all.
        QTest::newRow("default") << QByteArray("Video\n  Driver: OpenGL\nPaths\n  Home: \n  Saves: "
                                               "\n  Screenshots: /s/\n")
                                 << QString();
        QTest::newRow("set") << QByteArray("Paths\n  Home: /h/\n  Saves: /home/me/saves/\n")
                             << QStringLiteral("/home/me/saves/");
        // An equals sign may stand in for the colon. The quotation marks and the carriage return
        // are not part of the path, while the space within it is.
        QTest::newRow("quoted, CRLF")
            << QByteArray("Paths\r\n  Saves=\"/x y/\"\r\n") << QStringLiteral("/x y/");
        // The key counts under Paths alone; the same name under another node is a different
        // setting.
        QTest::newRow("another node's Saves")
            << QByteArray("Recent\n  Saves: /nope/\nPaths\n  Home: /h/\n") << QString();
        // The deeper indent makes this a child of Home, not of Paths, so the indent has to be
        // measured and not merely present.
        QTest::newRow("deeper Saves")
            << QByteArray("Paths\n  Home: /h/\n    Saves: /nope/\n") << QString();
        QTest::newRow("no Paths") << QByteArray("Audio\n  Mute: true\n") << QString();
    }
    void aresSavesValue() {
        QFETCH(QByteArray, bml);
        QFETCH(QString, saves);
        QCOMPARE(AresSavesSetting::savesValue(bml), saves);
    }

    // The file beside the program comes first; without any file Cartwheel cannot tell.
    void aresSettingsFile() {
        TestHome home;
        const QString program = home.path() + QStringLiteral("/apps/ares.AppImage");
        QDir().mkpath(home.path() + QStringLiteral("/apps"));
        writeFile(program, "#!/bin/sh\n");
        using Where = AresSavesSetting::Where;
        // The program exists, but there is no settings file yet, neither beside it nor in the
        // user's folder.
        QCOMPARE(AresSavesSetting::find(program).where, Where::Unknown);

        const QString user = home.path() + QStringLiteral("/.local/share/ares/settings.bml");
        QDir().mkpath(QFileInfo(user).path());
        writeFile(user, "Paths\n  Saves: /elsewhere/\n");
        auto answer = AresSavesSetting::find(program);
        QCOMPARE(answer.where, Where::Elsewhere);
        QCOMPARE(answer.folder, QStringLiteral("/elsewhere/"));
        // The answer also tells which file it was read from, here the user's, as none lies beside
        // the program.
        QCOMPARE(answer.settingsFile, user);

        writeFile(home.path() + QStringLiteral("/apps/settings.bml"), "Paths\n  Saves: \n");
        // Both files exist now and they disagree. The one beside the program wins, and its empty
        // Saves means that the saves are kept beside the game.
        QCOMPARE(AresSavesSetting::find(program).where, Where::BesideGame);
        // Without a program there is no folder to look beside, so the user's file decides again
        // although the other still exists.
        QCOMPARE(AresSavesSetting::find(std::nullopt).where, Where::Elsewhere);
    }
};

QTEST_GUILESS_MAIN(TestSaveBackup)
#include "tst_savebackup.moc"
