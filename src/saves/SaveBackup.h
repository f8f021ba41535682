#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Copies of the stored game's save files in "Saves backup" inside the support folder, one
// folder per backup named by the local time it was made ("2026-12-19_00-30-00", "-2" on a
// clash). A backup is built in a hidden ".incomplete-{UUID}" folder, flushed to the disk and
// only then renamed to its name, so under its name a backup is always whole. Stateless; the
// caller holds the support-folder lock. Every function that changes something throws
// PlatformError.
namespace SaveBackup {

inline const QString folderName = QStringLiteral("Saves backup");
inline const QString incompletePrefix = QStringLiteral(".incomplete-");
inline const QString latest = QStringLiteral("latest");
// Inside a backup made by moveLive: whose saves it holds. Those saves are nowhere else, so the
// keep rule never removes such a backup.
inline const QString movedNoteName = QStringLiteral("moved-from.txt");

struct File {
    QString name;
    qint64 bytes = 0;
};

struct Backup {
    QString name;
    QString path;
    QDateTime made; // local time, from the name
    QList<File> files;
    bool moved = false; // holds saves moved aside, their only copy
    qint64 bytes() const;
};

// "…/Rivvet64 Player/Saves backup".
QString folder();
// Every backup, newest first.
QList<Backup> list();
// The backup called `when`, or the newest for "latest".
std::optional<Backup> find(const QString& when);

// Copies every live save file that differs from its copy in the newest backup holding it into
// a new backup. Returns the new backup's name, or nothing when no file changed. Neither this
// nor moveLive applies the keep rule: the caller prunes once it no longer needs older backups.
std::optional<QString> backUpChanged(const QDateTime& now);
// Puts every live save file into a new backup and then removes it from beside the game; the
// backup notes the recorded owner and is kept for good. Returns the new backup's name, or
// nothing when there was no save file.
std::optional<QString> moveLive(const QDateTime& now);
// Puts the backup's files in place beside the game, each replaced in one rename.
void restore(const Backup& backup);
// Removes what the keep rule lets go.
void prune();

// The save files beside the game and the backup folder: what a reset that takes the saves too
// deletes.
QStringList everything();
// What an interrupted backup, removal or restore left behind: for recovery and reset.
QStringList leftovers();
// Deletes those leftovers; best effort, for a caller that holds the support-folder lock.
void removeLeftovers();

} // namespace SaveBackup
