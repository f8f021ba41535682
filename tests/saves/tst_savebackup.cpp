// Backups of the stored game's saves on disk: what is copied, the keep rule, kills part way,
// restoring, the owner's header and where ares says it keeps saves.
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
#include "saves/SaveOwner.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <csignal>
#include <sys/wait.h>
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

    // A backup holds what changed since the newest copy of each file; unchanged saves make none.
    void copiesWhatChanged() {
        TestHome home;
        const QByteArray eeprom = randomBytes(2048), state = randomBytes(300'000);
        writeSave(kEeprom, eeprom);
        writeSave(kState, state);
        // The game lies beside its saves under a similar name. The snapshot below fails if it is
        // copied along.
        writeSave(Paths::gameFileName, "not a save");
        QVERIFY(!QFileInfo::exists(SaveBackup::folder()));

        // The result is empty when there was nothing to back up. value_or turns that into a failed
        // comparison, after which the test stops, so using *first below is fine.
        const auto first = SaveBackup::backUpChanged(kStart);
        QCOMPARE(first.value_or(QString()), QStringLiteral("2026-11-01_09-00-00"));
        QCOMPARE(snapshot(), (Snapshot{{*first, {{kState, state}, {kEeprom, eeprom}}}}));

        // The time has moved on by a minute but no byte has, and a later time alone must not make
        // a backup.
        QVERIFY(!SaveBackup::backUpChanged(kStart.addSecs(60)));

        // Same size, one byte different: still a change. Same second: "-2".
        QByteArray changed = state;
        changed[150'000] = char(changed[150'000] ^ 1);
        writeSave(kState, changed);
        const auto second = SaveBackup::backUpChanged(kStart);
        QCOMPARE(second.value_or(QString()), QStringLiteral("2026-11-01_09-00-00-2"));
        // Only the changed state is in the second backup. The eeprom's newest copy remains the one
        // in the first, so the two together hold the full set.
        QCOMPARE(snapshot().value(*second), (QMap<QString, QByteArray>{{kState, changed}}));
        // The list is newest first. Both backups bear the same second, so the "-2" has to rank
        // above the name without it.
        QCOMPARE(SaveBackup::list().first().name, *second);
        QCOMPARE(SaveBackup::find(SaveBackup::latest)->name, *second);
        QVERIFY(hiddenEntries().isEmpty());
    }

    // Thirty days of play, four runs a day, every run changing the saves.
    void keepRuleOverThirtyDays() {
        // Every run makes a backup and prunes right after it, as the rule has to work step by step
        // and not just once on the full set. The expected names are then worked out here
        // independently from the list of everything made.
        TestHome home;
        writeSave(kEeprom, randomBytes(512));
        QStringList made;
        for (int day = 0; day < 30; ++day) {
            for (int run = 0; run < 4; ++run) {
                writeSave(kState, randomBytes(1024));
                // The runs of a day are an hour apart, at 9, 10, 11 and 12 o'clock, so each name
                // is unique and the last run is the day's newest.
                const QDateTime now = kStart.addDays(day).addSecs(run * 3600);
                made << SaveBackup::backUpChanged(now).value_or(QString());
                SaveBackup::prune();
            }
            // Two days without play leave gaps in the calendar.
            if (day == 20) day += 2;
        }
        QStringList expected = made.mid(made.size() - 20); // the 20 newest
        QMap<QDate, QString> newestOfDay;
        // The names come oldest first, so a later run of the same day overwrites the earlier one.
        // The first ten characters of a name are its date.
        for (const QString& name : made)
            newestOfDay[QDate::fromString(name.left(10), QStringLiteral("yyyy-MM-dd"))] = name;
        const QList<QDate> days = newestOfDay.keys();
        // The last seven days with a backup are 23 to 29. The 20 newest backups already cover days
        // 25 to 29, so this adds one each for days 23 and 24, which makes 22 in all.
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

        // The unchanged eeprom's first copy went with the oldest backups; a later backup took
        // a new one, so every live save still has a copy.
        const Snapshot all = snapshot();
        // The very first backup was the one that held the eeprom, so its absence is what forces a
        // second copy to exist.
        QVERIFY(!all.contains(made.first()));
        // A backup without the eeprom gives empty bytes here, which cannot equal the 512 bytes of
        // the live save.
        QVERIFY(std::any_of(all.cbegin(), all.cend(), [](const auto& files) {
            return files.value(kEeprom) == readFile(Paths::inSupport(kEeprom));
        }));
        // Pruning must not make an unchanged save look new: the copies that were kept still cover
        // every live file.
        QVERIFY(!SaveBackup::backUpChanged(kStart.addDays(31)));
    }

    // Saves moved aside for another game are in their backup only: weeks of play of the new
    // game, and backups past the size limit, never take them.
    void movedSavesOutliveTheKeepRule() {
        TestHome home;
        const QByteArray eeprom = randomBytes(2048);
        writeSave(kEeprom, eeprom);
        // The owner is recorded before the move because the moved backup takes a copy of that
        // record as its note, which is compared further down.
        SaveOwner::record({QStringLiteral("RIVVET64"), QStringLiteral("NRVE")});
        const QString moved = SaveBackup::moveLive(kStart).value_or(QString());
        QVERIFY(!moved.isEmpty());
        // Unlike a backup, a move leaves no live copy, so from here on the folder under this name
        // holds the only one.
        QVERIFY(!QFileInfo::exists(Paths::inSupport(kEeprom)));
        QCOMPARE(readFile(SaveBackup::folder() + u'/' + moved + u'/' + SaveBackup::movedNoteName),
                 readFile(SaveBackup::folder() + u'/' + SaveOwner::recordName));

        for (int day = 1; day <= 30; ++day) {
            writeSave(kState, randomBytes(day == 30 ? 300'000 : 1024));
            // The state gets new bytes each day, so each of the 30 days must yield a backup;
            // otherwise the rule would not be under pressure.
            QVERIFY(SaveBackup::backUpChanged(kStart.addDays(day)));
            SaveBackup::prune();
        }
        QCOMPARE(snapshot().value(moved), (QMap<QString, QByteArray>{{kEeprom, eeprom}}));
        // With one backup a day, the last seven days lie within the newest ones. What remains is
        // that number plus the moved backup, which takes none of their places.
        QCOMPARE(SaveBackup::list().size(), KeepRule::newestKept + 1);
        QCOMPARE(SaveBackup::find(moved)->files.size(), 1); // the note is not a save

        // Alone the moved backup does not count towards the limits either.
        QList<KeepRule::Entry> entries{
            {QStringLiteral("new"), QDate(2026, 11, 30), 400'000'000},
            {QStringLiteral("moved"), QDate(2026, 1, 1), 300'000'000, true},
            {QStringLiteral("old"), QDate(2026, 11, 29), 50'000'000}};
        // Without the moved entry the sum is 400 + 50 = 450 million bytes, under the limit of 500
        // that the next test shows. Counting its 300 would give 750, and "old" would have to go.
        QCOMPARE(KeepRule::toRemove(entries), QStringList());
    }

    void sizeLimit_data() {
        QTest::addColumn<QList<qint64>>("megabytes"); // newest first, one a day
        QTest::addColumn<int>("kept");
        QTest::newRow("under the limit") << QList<qint64>{100, 100, 100, 100} << 4;
        // 250 + 250 is exactly 500, so the limit itself is still allowed.
        QTest::newRow("exactly the limit") << QList<qint64>{250, 250} << 2;
        // 200 + 200 fits and the third would make 600. The last entry goes as well although its 10
        // would fit: nothing older than the first one removed is kept.
        QTest::newRow("oldest go first") << QList<qint64>{200, 200, 200, 10} << 2;
        // The newest stays even when it breaks the limit alone, so there is a backup left in every
        // case.
        QTest::newRow("newest alone too big") << QList<qint64>{600, 10} << 1;
    }
    void sizeLimit() {
        QFETCH(QList<qint64>, megabytes);
        QFETCH(int, kept);
        QList<KeepRule::Entry> entries;
        // The index doubles as the name, and each entry is a day older than the one before. With
        // at most four entries, the rules for count and days keep them all and only the size
        // decides.
        for (qsizetype i = 0; i < megabytes.size(); ++i)
            entries.append(
                {QString::number(i), QDate(2026, 11, 30).addDays(-i), megabytes.at(i) * 1'000'000});
        QStringList removed;
        // toRemove has to name the oldest first, so the expected list counts down: four entries
        // with two kept give "3", "2".
        for (qsizetype i = megabytes.size() - 1; i >= kept; --i)
            removed << QString::number(i);
        QCOMPARE(KeepRule::toRemove(entries), removed);
    }

    // A process killed after any one step of a backup, a move or a restore: the backups there
    // were stay whole, none is half made under its name, and recovery clears what is left.
    void killAtEachStep_data() {
        QTest::addColumn<QString>("work");
        QTest::newRow("backup") << QStringLiteral("backup");
        QTest::newRow("backup that prunes") << QStringLiteral("prune");
        QTest::newRow("move") << QStringLiteral("move");
        QTest::newRow("restore") << QStringLiteral("restore");
    }
    // Each round forks a child that does the work and kills itself at step 1, then 2, and so on,
    // until a round gets through alive. After each round the parent looks at the disk, runs the
    // recovery and puts the starting state back. The kill point needs no list of steps, so a step
    // added to the work is covered by itself.
    void killAtEachStep() {
        QFETCH(QString, work);
        TestHome home;
        const QByteArray eeprom = randomBytes(4096), state = randomBytes(200'000);
        writeSave(kEeprom, eeprom);
        writeSave(kState, state);
        QVERIFY(SaveBackup::backUpChanged(kStart));
        // Pruning removes something only when the new backup is one too many, so that case starts
        // with the full number. The others need a single backup.
        const int earlier = work == QStringLiteral("prune") ? KeepRule::newestKept : 1;
        for (int i = 1; i < earlier; ++i) {
            writeSave(kState, randomBytes(1000));
            QVERIFY(SaveBackup::backUpChanged(kStart.addSecs(i)));
        }
        // The live state now differs from all its copies, so a backup has something to copy and a
        // restore visibly changes the file.
        const QByteArray nextState = randomBytes(250'000);
        writeSave(kState, nextState);
        const Snapshot before = snapshot();
        // The last in the list is the first one made, the only backup that holds both the eeprom
        // and a state.
        const QString oldest = SaveBackup::list().last().name;

        for (int killAfter = 1;; ++killAfter) {
            // A bound for the case that the work never ends by itself, which would otherwise keep
            // the test running forever.
            QVERIFY2(killAfter < 50, "the work never got through");
            // The child has its own copy of memory but the same disk. The observer it sets is
            // therefore unknown to the parent, whose own disk work below is not interrupted.
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                int seen = 0;
                DiskSteps::setObserver([&seen, killAfter](const QString&) {
                    // SIGKILL cannot be caught, so no destructor or handler gets to tidy up, just
                    // as when the system ends the process.
                    if (++seen == killAfter) ::raise(SIGKILL);
                });
                // The next day gives the new backup a name that none of the earlier ones has.
                const QDateTime now = kStart.addDays(1);
                // The child must not return into the test framework, or it would go on running
                // tests beside its parent. It therefore leaves through _exit on every path, which
                // also skips exit handlers; code 3 tells the parent that something was thrown.
                try {
                    if (work == QStringLiteral("move"))
                        SaveBackup::moveLive(now);
                    else if (work == QStringLiteral("restore"))
                        SaveBackup::restore(*SaveBackup::find(oldest));
                    else if (SaveBackup::backUpChanged(now) && work == QStringLiteral("prune"))
                        SaveBackup::prune();
                } catch (...) {
                    ::_exit(3);
                }
                ::_exit(0);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            const bool killed = WIFSIGNALED(status);
            // There are two good outcomes: ended by the signal, or finished with code 0. An error
            // that the work reports for itself is neither.
            QVERIFY2(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0),
                     qPrintable(QStringLiteral("the work failed after step %1").arg(killAfter)));

            // Every backup under its name is one of those before, whole, or the new one, whole.
            const Snapshot after = snapshot();
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                if (before.contains(it.key())) {
                    QCOMPARE(it.value(), before.value(it.key()));
                } else if (work == QStringLiteral("move")) {
                    // A moved backup has to be complete in itself, so it holds the eeprom too
                    // although an earlier backup has the same bytes.
                    QCOMPARE(it.value(),
                             (QMap<QString, QByteArray>{{kEeprom, eeprom}, {kState, nextState}}));
                } else {
                    // Here the eeprom is unchanged since the first backup, so a new one holds the
                    // state alone.
                    QCOMPARE(it.value(), (QMap<QString, QByteArray>{{kState, nextState}}));
                }
            }
            for (const QString& name : before.keys()) {
                // Only the keep rule's oldest may go, and only when a new one came.
                if (!after.contains(name))
                    QVERIFY(work == QStringLiteral("prune") && name == oldest &&
                            after.size() == before.size());
            }
            // A save beside the game is its old bytes, its new bytes, or (moved) in the backup.
            const QByteArray live = readFile(Paths::inSupport(kState));
            // A missing file reads as the marker text and so matches neither set of bytes. For a
            // restore that means there is no moment without a save; a move may lack the file only
            // once its new backup is listed.
            if (work == QStringLiteral("restore"))
                QVERIFY(live == nextState || live == before.value(oldest).value(kState));
            else if (work == QStringLiteral("move"))
                QVERIFY(live == nextState || (!QFileInfo::exists(Paths::inSupport(kState)) &&
                                              after.size() > before.size()));
            else
                QCOMPARE(live, nextState);

            // This runs after the surviving round too, so finished work is held to the same
            // standard as interrupted work.
            Recovery::run();
            SaveBackup::removeLeftovers();
            QCOMPARE(hiddenEntries(), QStringList());
            // A restore works beside the live saves and not in the backup folder, so its
            // unfinished files have to be looked for here.
            QCOMPARE(QDir(Paths::support())
                         .entryList({QStringLiteral("*.restoring-*")}, QDir::Files | QDir::Hidden),
                     QStringList());
            if (!killed) {
                // The surviving round number is one more than the steps passed: 3 means two steps,
                // each of which had its own kill. A lower number would mean that the work hardly
                // reports its steps and the test proves little.
                QVERIFY2(killAfter > 2, "the work passed too few steps to be killed in between");
                break;
            }
            // Start the next round from the same state.
            QDir(SaveBackup::folder()).removeRecursively();
            writeSave(kEeprom, eeprom);
            writeSave(kState, nextState);
            // The earlier backups are written back from memory, since the round may have pruned
            // one or added another. Without this, later rounds would start from a different state
            // than the one in before.
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                QDir().mkpath(SaveBackup::folder() + u'/' + it.key());
                for (auto file = it->cbegin(); file != it->cend(); ++file)
                    writeFile(SaveBackup::folder() + u'/' + it.key() + u'/' + file.key(),
                              file.value());
            }
        }
    }

    // Every file of a backup comes back byte for byte; files the backup does not hold stay.
    void restoreRoundTrips() {
        TestHome home;
        const QByteArray eeprom = randomBytes(2048), state = randomBytes(3'000'000);
        writeSave(kEeprom, eeprom);
        writeSave(kState, state);
        const QString name = *SaveBackup::backUpChanged(kStart);
        // Both saves are replaced, the state by a much shorter one, so a restore has to set the
        // length as well as the content.
        writeSave(kEeprom, randomBytes(2048));
        writeSave(kState, randomBytes(10));
        const QByteArray pak = randomBytes(32768);
        // This save came after the backup. It must survive, because restoring replaces the files
        // in the backup and does not empty the folder.
        writeSave(QStringLiteral("Rivvet64.pak"), pak);

        SaveBackup::restore(*SaveBackup::find(name));
        QCOMPARE(readFile(Paths::inSupport(kEeprom)), eeprom);
        QCOMPARE(readFile(Paths::inSupport(kState)), state);
        QCOMPARE(readFile(Paths::inSupport(QStringLiteral("Rivvet64.pak"))), pak);
        // The backup itself is unchanged afterwards, so it can be restored again.
        QCOMPARE(snapshot().value(name),
                 (QMap<QString, QByteArray>{{kEeprom, eeprom}, {kState, state}}));
        // One second off names no backup, and find answers with nothing instead of the nearest.
        QVERIFY(!SaveBackup::find(QStringLiteral("2026-11-01_09-00-01")));

        // A folder in the way of a save: the error names the save, and no work file stays.
        QVERIFY(QFile::remove(Paths::inSupport(kEeprom)));
        // The file has to be removed first, as a folder cannot be made where a file of that name
        // exists.
        QVERIFY(QDir().mkpath(Paths::inSupport(kEeprom)));
        try {
            SaveBackup::restore(*SaveBackup::find(name));
            QFAIL("restored over a folder");
        } catch (const PlatformError& error) {
            // The name is looked for between curly quotation marks, the way the message shows it,
            // and not just anywhere in the text.
            QVERIFY2(error.description().contains(u'\u201C' + kEeprom + u'\u201D'),
                     qPrintable(error.description()));
        }
        QCOMPARE(SaveBackup::leftovers(), QStringList());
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
