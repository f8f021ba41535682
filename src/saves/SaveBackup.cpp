/*
 * Keeps dated copies of a game's save files and puts them back, with the disk as its only state:
 * list() reads the folder afresh on every call, sorts it newest first and works out the game of
 * entries that have no record. New moments go through build(), which links or copies the live
 * files into a hidden folder, flushes it and renames it into place. Moving saves away deletes the
 * live files only after that. restore() copies the other way, and prune() hands the list to
 * KeepRule, so both the sort order and the caller's lock matter throughout.
 */
#include "saves/SaveBackup.h"

#include "install/Paths.h"
#include "install/disk/DiskSteps.h"
#include "platform/PlatformError.h"
#include "saves/FileCopy.h"
#include "saves/KeepRule.h"
#include "saves/SaveFiles.h"
#include "saves/StableCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace SaveBackup {

namespace {

using SaveMoment::State;

// Used in both directions: freeName() writes names with it and read() parses them back, so it must
// stay in step with namePattern(), or existing moments drop out of the list.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
// restore() builds its temporary names with this and leftovers() searches for it; a change hides
// files left by an earlier interrupted restore.
const QString kRestoringInfix = QStringLiteral(".restoring-");

const QRegularExpression& namePattern() {
    // Group 1 is the time, group 2 the clash number. The anchors keep out ".incomplete-" folders
    // and record temporaries.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)(?:-(\\d+))?$"));
    return pattern;
}

// Newest first: by the time in the name, then by the clash number.
bool newer(const Backup& a, const Backup& b) {
    if (a.made != b.made) return a.made > b.made;
    // A name without a suffix captures nothing, which toInt() turns into 0, so it sorts as older
    // than "-2". Comparing numbers also puts "-10" before "-2" as the newer one, which comparing
    // text would get wrong.
    const auto number = [](const QString& name) {
        return namePattern().match(name).captured(2).toInt();
    };
    return number(a.name) > number(b.name);
}

// Device and inode together name one file on the disk, so two hard links give the same text and
// the keep rule counts them once. If stat fails, the path stands in and the file counts as its
// own.
QString identityOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return path;
    return QString::number(st.st_dev) + u':' + QString::number(st.st_ino);
}

std::optional<Backup> read(const QFileInfo& entry) {
    const auto match = namePattern().match(entry.fileName());
    // isDir() follows symbolic links, so a link to a folder has to be turned away separately.
    if (!match.hasMatch() || !entry.isDir() || entry.isSymLink()) return std::nullopt;
    Backup backup;
    backup.name = entry.fileName();
    backup.path = entry.absoluteFilePath();
    backup.made = QDateTime::fromString(match.captured(1), kTimeFormat);
    // The pattern checks digits only: "2026-13-40_00-00-00" matches it but is no date, and is
    // skipped here.
    if (!backup.made.isValid()) return std::nullopt;
    const QDir dir(backup.path);
    // Sorted by name because holdsExactly() compares the names as an ordered list.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (SaveFiles::isSaveName(file.fileName()))
            backup.files.append(
                {file.fileName(), file.size(), identityOf(file.absoluteFilePath())});
    }
    // Without a record, `recorded` stays false and the game stays empty until attribute() fills
    // them in.
    if (const auto record = SaveMoment::read(backup.path)) {
        backup.recorded = true;
        backup.game = record->game;
        backup.state = record->state;
        backup.kept = record->kept;
        backup.leftOut = record->leftOut;
    }
    return backup;
}

// Backups without a record come from before moments: saves moved aside then hold every file
// and name their game in a note; the others hold what had changed and belong to the game whose
// saves were moved aside next, or to the recorded owner when none were since.
void attribute(QList<Backup>& newestFirst) {
    // Walks from new to old, carrying the game along. With C (no note), B (note naming X) and A
    // (no note), newest first, C gets the recorded owner, while B and A get X.
    Header current = SaveOwner::recorded().value_or(Header{});
    for (Backup& backup : newestFirst) {
        if (backup.recorded) {
            // A recorded moment of moved saves marks a change of game just as a note does, so
            // older entries without a record still take their game from it.
            if (backup.kept) current = backup.game;
            continue;
        }
        const QString note = backup.path + u'/' + movedNoteName;
        if (QFileInfo::exists(note)) {
            // A note that cannot be read gives an empty header, which the older entries then
            // inherit too.
            backup.game = SaveOwner::readFrom(note).value_or(Header{});
            backup.state = State::Whole;
            backup.kept = true;
            current = backup.game;
        } else {
            backup.game = current;
            backup.state = State::Fragment;
        }
    }
}

// "yyyy-MM-dd_HH-mm-ss", or with "-2", "-3"… when a backup of that second exists.
QString freeName(const QDateTime& now) {
    // The name is only checked, not reserved: the caller's lock keeps it free until the rename. If
    // "2026-12-19_00-30-00" and its "-2" exist, the result ends in "-3".
    const QString base = now.toString(kTimeFormat);
    QString name = base;
    for (int n = 2; QFileInfo::exists(folder() + u'/' + name); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

// Renames a finished work file or folder to its name; a failure names what was being saved,
// not the work file.
void putInPlace(const QString& work, const QString& target) {
    std::error_code ec;
    // This rename replaces an existing file in one step, which restore() needs; QFile::rename
    // refuses when the target exists.
    std::filesystem::rename(QFile::encodeName(work).toStdString(),
                            QFile::encodeName(target).toStdString(), ec);
    if (ec) throw PlatformError::fromFileSystem(ec, target, PlatformError::FileAction::Write);
    DiskSteps::passed(QFileInfo(work).fileName() + QStringLiteral(" -> ") +
                      QFileInfo(target).fileName());
}

void ensureFolder() {
    Paths::ensureSupport();
    std::error_code ec;
    std::filesystem::create_directories(QFile::encodeName(folder()).toStdString(), ec);
    if (ec) throw PlatformError::fromFileSystem(ec, folder(), PlatformError::FileAction::Write);
}

void writeSynced(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // flush() hands Qt's buffer to the kernel and must come before fsync, which covers only what
    // the kernel already has. A failure that leaves errno at 0 is reported as EIO, so the error
    // never reads as success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0)
        throw PlatformError::fromFileSystem(
            std::error_code(errno ? errno : EIO, std::generic_category()), path,
            PlatformError::FileAction::Write);
}

// The newest copy of each file name among the game's backups, to link an unchanged file to.
QHash<QString, QString> newestCopies(const QList<Backup>& newestFirst, const Header& game) {
    // The first copy met is the newest. A file that the latest moment left out is still found in
    // an older one.
    QHash<QString, QString> copies;
    for (const Backup& backup : newestFirst) {
        if (backup.game != game) continue;
        for (const File& file : backup.files)
            if (!copies.contains(file.name))
                copies.insert(file.name, backup.path + u'/' + file.name);
    }
    return copies;
}

// Returns the first match of any state, so a partial moment or a fragment can be the newest;
// holdsExactly() then turns it down.
std::optional<Backup> newestOf(const QList<Backup>& newestFirst, const Header& game) {
    for (const Backup& backup : newestFirst)
        if (backup.game == game) return backup;
    return std::nullopt;
}

// Whether the moment holds exactly these live files, byte for byte.
bool holdsExactly(const Backup& backup, const QStringList& live) {
    // The cheap tests come first: a live file added or deleted since changes the list of names,
    // and no content is read.
    if (backup.state != State::Whole || backup.fileNames() != live) return false;
    return std::all_of(live.cbegin(), live.cend(), [&backup](const QString& name) {
        return FileCopy::sameContent(Paths::inSupport(name), backup.path + u'/' + name);
    });
}

// Builds a moment of the live files `names` under a hidden name, flushes it and renames it into
// place. `strict`: a file that keeps changing stops the whole moment (FileInUse) instead of
// being left out of it.
Made build(const QStringList& names, const QDateTime& now, const Header& game, bool kept,
           bool strict) {
    const QHash<QString, QString> previous = newestCopies(list(), game);
    ensureFolder();
    // Inside the backup folder, so that the final rename stays on one file system.
    const QString work = folder() + u'/' + incompletePrefix + Paths::newUuidText();
    if (::mkdir(QFile::encodeName(work).constData(), 0755) != 0)
        throw PlatformError::fromFileSystem(std::error_code(errno, std::generic_category()), work,
                                            PlatformError::FileAction::Write);
    DiskSteps::passed(QStringLiteral("made ") + QFileInfo(work).fileName());
    try {
        // Starts as whole with no files; the loop fills in what was really taken, and a file left
        // out turns it into a partial moment below.
        SaveMoment::Record record{game, State::Whole, kept, {}, {}};
        for (const QString& name : names) {
            const auto from = previous.constFind(name);
            const auto result =
                StableCopy::take(Paths::inSupport(name), work + u'/' + name,
                                 from == previous.constEnd() ? std::nullopt : std::optional(*from));
            if (result == StableCopy::Result::KeptChanging) {
                if (strict) throw FileInUse(name);
                record.leftOut << name;
                continue;
            }
            record.files << name;
            DiskSteps::passed((result == StableCopy::Result::Linked ? QStringLiteral("linked ")
                                                                    : QStringLiteral("copied ")) +
                              name);
        }
        // Every file kept changing: an empty moment would be worthless, so the caller gets an
        // empty name and the list of files.
        if (record.files.isEmpty()) {
            DiskSteps::remove(work);
            return {QString(), record.leftOut};
        }
        if (!record.leftOut.isEmpty()) record.state = State::Partial;
        // The order carries the promise of a whole moment: record, then the folder's entries, then
        // the rename, then the parent folder's entries. Renaming earlier could show a moment after
        // a power cut whose files never reached the disk.
        writeSynced(work + u'/' + SaveMoment::recordName, SaveMoment::format(record));
        FileCopy::syncFolder(work);
        const QString name = freeName(now);
        putInPlace(work, folder() + u'/' + name);
        FileCopy::syncFolder(folder());
        return {name, record.leftOut};
    } catch (...) {
        // Also reached by FileInUse, so a refused move leaves no work folder to be listed later.
        DiskSteps::remove(work);
        throw;
    }
}

void removeLiveFile(const QString& name) {
    const QString path = Paths::inSupport(name);
    std::error_code ec;
    // A file that is already gone is no error here. The folder is not flushed; callers do that
    // once after their last removal.
    std::filesystem::remove(QFile::encodeName(path).toStdString(), ec);
    if (ec) throw PlatformError::fromFileSystem(ec, path, PlatformError::FileAction::Remove);
    DiskSteps::passed(QStringLiteral("removed ") + name);
}

} // namespace

// Counts hard-linked files in full, so the sum over several moments can exceed the space they
// take.
qint64 Backup::bytes() const {
    qint64 total = 0;
    for (const File& file : files)
        total += file.bytes;
    return total;
}

QStringList Backup::fileNames() const {
    QStringList names;
    for (const File& file : files)
        names << file.name;
    return names;
}

QString folder() {
    return Paths::inSupport(folderName);
}

QList<Backup> list() {
    QList<Backup> backups;
    const QDir dir(folder());
    // Hidden folders are not asked for, which keeps unfinished work out. A backup folder that does
    // not exist gives an empty list.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (auto backup = read(entry)) backups << *backup;
    }
    // attribute() reads its meaning from the order, so the sort has to come first.
    std::sort(backups.begin(), backups.end(), newer);
    attribute(backups);
    return backups;
}

std::optional<Backup> find(const QString& when, const std::optional<Header>& game) {
    const QList<Backup> backups = list();
    if (when == latest && !game)
        return backups.isEmpty() ? std::nullopt : std::optional(backups.first());
    if (when == latest) return newestOf(backups, *game);
    // A moment asked for by name is found whatever its game; `game` only narrows "latest".
    for (const Backup& backup : backups)
        if (backup.name == when) return backup;
    return std::nullopt;
}

// Nothing comes back both when there are no saves and when they did not change; a Made with an
// empty name means that no file could be copied.
std::optional<Made> backUpChanged(const QDateTime& now, const Header& game) {
    const QStringList names = SaveFiles::liveNames();
    if (names.isEmpty()) return std::nullopt;
    const auto newest = newestOf(list(), game);
    if (newest && holdsExactly(*newest, names)) return std::nullopt;
    return build(names, now, game, false, false);
}

std::optional<Made> momentOfLive(const QDateTime& now, const Header& game) {
    const QStringList names = SaveFiles::liveNames();
    if (names.isEmpty()) return std::nullopt;
    const auto newest = newestOf(list(), game);
    // Unlike backUpChanged(), unchanged saves give the existing moment's name, so the caller has
    // one to refer to.
    if (newest && holdsExactly(*newest, names)) return Made{newest->name, {}};
    return build(names, now, game, false, false);
}

std::optional<QString> keepLiveForGood(const QDateTime& now, const Header& game) {
    const QStringList names = SaveFiles::liveNames();
    if (names.isEmpty()) return std::nullopt;
    // A move that was cut short and put back left exactly its moment's files beside the game:
    // that moment is used again rather than a copy of it made.
    const auto newest = newestOf(list(), game);
    // A moment with the same content that is not `kept` will not do, since prune() may remove it;
    // a new one is built instead.
    if (newest && newest->kept && holdsExactly(*newest, names)) return newest->name;
    // Strict, and with at least one name, so the moment either holds every file or an exception
    // leaves here; the name is never empty.
    return build(names, now, game, true, true).name;
}

void removeLive() {
    for (const QString& file : SaveFiles::liveNames())
        removeLiveFile(file);
    FileCopy::syncFolder(Paths::support());
}

std::optional<QString> moveLive(const QDateTime& now, const Header& game) {
    const auto name = keepLiveForGood(now, game);
    // Only once the moment is whole under its name do the originals go.
    if (name) removeLive();
    return name;
}

void restore(const Backup& backup) {
    // Taken before anything is copied, so the removal below considers just the files that were
    // there at the start.
    const QStringList live = SaveFiles::liveNames();
    for (const File& file : backup.files) {
        const QString target = Paths::inSupport(file.name);
        // Beside its target, so the rename stays in one folder and a reader sees either the old
        // file or the new one.
        const QString temporary = target + kRestoringInfix + Paths::newUuidText();
        try {
            FileCopy::copySynced(backup.path + u'/' + file.name, temporary);
            putInPlace(temporary, target);
        } catch (...) {
            QFile::remove(temporary);
            throw;
        }
    }
    // Removal waits until every copy is in place, so a failed copy deletes no save. With a, b and
    // c live and a moment of a and b, c goes if the moment is whole, but stays if it is listed as
    // left out or the moment is a fragment.
    if (backup.state != State::Fragment) {
        for (const QString& name : live)
            if (!backup.fileNames().contains(name) && !backup.leftOut.contains(name))
                removeLiveFile(name);
    }
    FileCopy::syncFolder(Paths::support());
}

void prune() {
    const QList<Backup> backups = list();
    QList<KeepRule::Entry> entries;
    for (const Backup& backup : backups) {
        // The values follow the field order of KeepRule::Entry. The line break between title and
        // code keeps "AB" with "C" apart from "A" with "BC".
        KeepRule::Entry entry{backup.name,
                              backup.made.date(),
                              backup.bytes(),
                              backup.kept,
                              backup.game.title + u'\n' + backup.game.code,
                              {}};
        for (const File& file : backup.files)
            entry.pieces.append({file.identity, file.bytes});
        entries << entry;
    }
    for (const QString& name : KeepRule::toRemove(entries)) {
        // Renamed out of sight first, so a kill half way leaves no half backup under its name.
        const QString path = folder() + u'/' + name;
        // The prefix lets leftovers() find the folder if the deletion is cut short.
        const QString aside = folder() + u'/' + incompletePrefix + Paths::newUuidText();
        DiskSteps::remove(DiskSteps::tryMove(path, aside) ? aside : path);
    }
}

void attributeOlder() {
    // list() runs once, before the first write, so the records written here do not affect how the
    // remaining entries are attributed.
    for (const Backup& backup : list()) {
        if (backup.recorded) continue;
        // Stores the state that attribute() worked out; a fragment must stay one, or a later
        // restore would delete live files that it never held.
        const SaveMoment::Record record{
            backup.game, backup.state, backup.kept, backup.fileNames(), {}};
        try {
            DiskSteps::writeAtomically(backup.path + u'/' + SaveMoment::recordName,
                                       SaveMoment::format(record));
        } catch (const PlatformError&) {
            return; // read the same way next time
        }
    }
}

QStringList everything() {
    return SaveFiles::live() << folder();
}

QStringList leftovers() {
    QStringList paths;
    // Hidden is needed because the work folders start with a dot.
    const auto filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    const QDir backups(folder());
    // The owner record's temporary file is "owner.txt.{UUID}", a moment record's
    // "{backup}/moment.txt.{UUID}".
    const QStringList patterns{incompletePrefix + u'*',
                               SaveOwner::recordName + QStringLiteral(".*")};
    for (const QString& name : backups.entryList(patterns, filter))
        paths << backups.filePath(name);
    // Leaves hidden folders out: the unfinished ones are already listed whole above.
    for (const QString& name : backups.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir backup(backups.filePath(name));
        for (const QString& temporary :
             backup.entryList({SaveMoment::recordName + QStringLiteral(".*")}, filter))
            paths << backup.filePath(temporary);
    }
    const QDir support(Paths::support());
    for (const QString& name :
         support.entryList({QStringLiteral("Rivvet64.*") + kRestoringInfix + u'*'}, filter))
        paths << support.filePath(name);
    return paths;
}

void removeLeftovers() {
    // The full list is gathered before the first deletion, so removing entries cannot disturb the
    // search.
    for (const QString& path : leftovers())
        DiskSteps::remove(path);
}

} // namespace SaveBackup
