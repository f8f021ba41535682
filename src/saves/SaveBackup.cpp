/*
 * Keeps dated copies of the stored game's live saves and puts them back. Both ways of making a
 * backup end in build, which fills a hidden work folder, flushes it and renames it into place.
 * Listing reads everything back from folder names and contents, so there is no index to keep in
 * step with the disk. An ordinary backup holds only the files that changed, so the latest copies
 * of all saves can be spread over several backups. Removal and restore use temporary names too,
 * which leftovers finds after an interruption.
 */
#include "saves/SaveBackup.h"

#include "install/Paths.h"
#include "install/disk/DiskSteps.h"
#include "platform/PlatformError.h"
#include "saves/FileCopy.h"
#include "saves/KeepRule.h"
#include "saves/SaveFiles.h"
#include "saves/SaveOwner.h"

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

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
const QString kRestoringInfix = QStringLiteral(".restoring-");

// Capture 1 is the time and capture 2 the clash number, empty without a suffix. Both ends are
// anchored, so work folders and the owner record do not match.
const QRegularExpression& namePattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)(?:-(\\d+))?$"));
    return pattern;
}

// Newest first: by the time in the name, then by the clash number.
bool newer(const Backup& a, const Backup& b) {
    if (a.made != b.made) return a.made > b.made;
    // A name without a suffix yields 0, so it counts as older than "-2" of the same second.
    // Compared as numbers, "-10" is newer than "-9", which text order would reverse.
    const auto number = [](const QString& name) {
        return namePattern().match(name).captured(2).toInt();
    };
    return number(a.name) > number(b.name);
}

std::optional<Backup> read(const QFileInfo& entry) {
    const auto match = namePattern().match(entry.fileName());
    if (!match.hasMatch() || !entry.isDir() || entry.isSymLink()) return std::nullopt;
    Backup backup;
    backup.name = entry.fileName();
    backup.path = entry.absoluteFilePath();
    backup.made = QDateTime::fromString(match.captured(1), kTimeFormat);
    // The pattern checks only digits: "2026-13-01_00-00-00" matches it but is no date, so that
    // folder is not a backup.
    if (!backup.made.isValid()) return std::nullopt;
    const QDir dir(backup.path);
    // The note's presence alone marks moved saves; its text is not read here.
    backup.moved = dir.exists(movedNoteName);
    // Other files in the folder, such as the note, count neither towards the size nor for a
    // restore.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (SaveFiles::isSaveName(file.fileName()))
            backup.files.append({file.fileName(), file.size()});
    }
    return backup;
}

// "yyyy-MM-dd_HH-mm-ss", or with "-2", "-3"… when a backup of that second exists.
QString freeName(const QDateTime& now) {
    const QString base = now.toString(kTimeFormat);
    QString name = base;
    // The name is only tested here, not reserved; it stays free until the rename because the
    // caller holds the support-folder lock.
    for (int n = 2; QFileInfo::exists(folder() + u'/' + name); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

// Renames a finished work file or folder to its name; a failure names what was being saved,
// not the work file.
void putInPlace(const QString& work, const QString& target) {
    std::error_code ec;
    // The rename replaces an existing file in one step, which restore relies on. Work and target
    // lie in the same folder, since a rename cannot cross file systems.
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

// The note of a backup of moved saves: a copy of the owner record, empty when there is none.
void writeMovedNote(const QString& work) {
    const QString note = work + u'/' + movedNoteName;
    const QString record = folder() + u'/' + SaveOwner::recordName;
    if (QFileInfo(record).isFile()) {
        FileCopy::copySynced(record, note);
        return;
    }
    // Even with no owner to note, the file must exist: without it read would leave `moved` false
    // and prune could remove the only copy of these saves.
    QFile empty(note);
    if (!empty.open(QIODevice::WriteOnly) || ::fsync(empty.handle()) != 0)
        throw PlatformError::fromFileSystem(std::error_code(errno, std::generic_category()), note,
                                            PlatformError::FileAction::Write);
}

// Builds a backup of `names` (in the support folder) under a hidden name, flushes it and renames
// it into place. Returns its name.
QString build(const QStringList& names, const QDateTime& now, bool moved = false) {
    ensureFolder();
    const QString work = folder() + u'/' + incompletePrefix + Paths::newUuidText();
    if (::mkdir(QFile::encodeName(work).constData(), 0755) != 0)
        throw PlatformError::fromFileSystem(std::error_code(errno, std::generic_category()), work,
                                            PlatformError::FileAction::Write);
    DiskSteps::passed(QStringLiteral("made ") + QFileInfo(work).fileName());
    try {
        for (const QString& name : names) {
            FileCopy::copySynced(Paths::inSupport(name), work + u'/' + name);
            DiskSteps::passed(QStringLiteral("copied ") + name);
        }
        if (moved) writeMovedNote(work);
        // The contents are flushed before the rename and the parent folder after it. The other way
        // round, a power cut could leave the final name on a folder whose entries never reached
        // the disk.
        FileCopy::syncFolder(work);
        const QString name = freeName(now);
        putInPlace(work, folder() + u'/' + name);
        FileCopy::syncFolder(folder());
        return name;
    } catch (...) {
        DiskSteps::remove(work);
        throw;
    }
}

// The newest backup's copy of each file name.
QHash<QString, QString> newestCopies(const QList<Backup>& newestFirst) {
    QHash<QString, QString> copies;
    // The first copy met wins. If the newest backup holds only the pak file and an older one holds
    // pak and eeprom, pak comes from the newest and eeprom from the older.
    for (const Backup& backup : newestFirst)
        for (const File& file : backup.files)
            if (!copies.contains(file.name))
                copies.insert(file.name, backup.path + u'/' + file.name);
    return copies;
}

} // namespace

qint64 Backup::bytes() const {
    qint64 total = 0;
    for (const File& file : files)
        total += file.bytes;
    return total;
}

QString folder() {
    return Paths::inSupport(folderName);
}

QList<Backup> list() {
    QList<Backup> backups;
    const QDir dir(folder());
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (auto backup = read(entry)) backups << *backup;
    }
    // newer breaks ties by clash number, and find, newestCopies and prune all depend on this
    // order.
    std::sort(backups.begin(), backups.end(), newer);
    return backups;
}

std::optional<Backup> find(const QString& when) {
    const QList<Backup> backups = list();
    // No backup can be called "latest", since read accepts only names that begin with a time.
    if (when == latest) {
        if (backups.isEmpty()) return std::nullopt;
        return backups.first();
    }
    for (const Backup& backup : backups)
        if (backup.name == when) return backup;
    return std::nullopt;
}

std::optional<QString> backUpChanged(const QDateTime& now) {
    const QHash<QString, QString> copies = newestCopies(list());
    QStringList changed;
    for (const QString& name : SaveFiles::liveNames()) {
        const auto copy = copies.constFind(name);
        // A save with no copy yet counts as changed, and so does one that cannot be compared,
        // because sameContent answers false on a read error. At worst this makes a needless copy,
        // or build throws.
        if (copy == copies.constEnd() || !FileCopy::sameContent(Paths::inSupport(name), *copy))
            changed << name;
    }
    if (changed.isEmpty()) return std::nullopt;
    return build(changed, now);
}

std::optional<QString> moveLive(const QDateTime& now) {
    const QStringList names = SaveFiles::liveNames();
    if (names.isEmpty()) return std::nullopt;
    // Every live file goes in, changed or not, so this one backup holds the full set before
    // anything is removed. If build throws, the originals are untouched.
    const QString name = build(names, now, true);
    // Only once the backup is whole under its name do the originals go.
    for (const QString& file : names) {
        const QString path = Paths::inSupport(file);
        std::error_code ec;
        std::filesystem::remove(QFile::encodeName(path).toStdString(), ec);
        if (ec) throw PlatformError::fromFileSystem(ec, path, PlatformError::FileAction::Remove);
        DiskSteps::passed(QStringLiteral("removed ") + file);
    }
    return name;
}

void restore(const Backup& backup) {
    for (const File& file : backup.files) {
        const QString target = Paths::inSupport(file.name);
        // The temporary file sits beside its target, and its longer name fails isSaveName, so an
        // interrupted restore is not taken for a live save.
        const QString temporary = target + kRestoringInfix + Paths::newUuidText();
        try {
            FileCopy::copySynced(backup.path + u'/' + file.name, temporary);
            putInPlace(temporary, target);
        } catch (...) {
            QFile::remove(temporary);
            throw;
        }
    }
    // One flush after the loop covers all the renames, as they happen in the same folder.
    FileCopy::syncFolder(Paths::support());
}

void prune() {
    const QList<Backup> backups = list();
    QList<KeepRule::Entry> entries;
    // `moved` becomes the entry's `pinned`, which takes the backup out of the keep rule. The rule
    // expects newest first, the order list returns.
    for (const Backup& backup : backups)
        entries.append({backup.name, backup.made.date(), backup.bytes(), backup.moved});
    for (const QString& name : KeepRule::toRemove(entries)) {
        // Renamed out of sight first, so a kill half way leaves no half backup under its name.
        const QString path = folder() + u'/' + name;
        const QString aside = folder() + u'/' + incompletePrefix + Paths::newUuidText();
        // If the move aside fails, the backup is deleted where it stands.
        DiskSteps::remove(DiskSteps::tryMove(path, aside) ? aside : path);
    }
}

QStringList everything() {
    return SaveFiles::live() << folder();
}

QStringList leftovers() {
    QStringList paths;
    // Hidden entries must be asked for, because the work folders' names begin with a dot.
    const auto filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    const QDir backups(folder());
    // The owner record's temporary file is "owner.txt.{UUID}".
    const QStringList patterns{incompletePrefix + u'*',
                               SaveOwner::recordName + QStringLiteral(".*")};
    for (const QString& name : backups.entryList(patterns, filter))
        paths << backups.filePath(name);
    const QDir support(Paths::support());
    for (const QString& name :
         support.entryList({QStringLiteral("Rivvet64.*") + kRestoringInfix + u'*'}, filter))
        paths << support.filePath(name);
    return paths;
}

void removeLeftovers() {
    // The list is complete before the first deletion, so removing entries does not disturb the
    // search.
    for (const QString& path : leftovers())
        DiskSteps::remove(path);
}

} // namespace SaveBackup
