#pragma once

#include "saves/SaveMoment.h"
#include "saves/SaveOwner.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

// Moments of the saves of a game in "Saves backup" inside the support folder, one folder per
// moment named by the local time it was made ("2026-12-19_00-30-00", "-2" on a clash). A moment
// holds every save file of its game as it was then, with its record (SaveMoment); a file that
// did not change since the game's previous moment is a hard link to that copy, so it costs no
// space, and removing one moment never removes a file that another still holds. Saves beside
// the game never share a file with a moment: ares writes them in place, so a moment copies
// out and a restore copies in. A moment is built in a hidden ".incomplete-{UUID}" folder,
// flushed to the disk and only then renamed to its name, so under its name it is always whole.
// Stateless; the caller holds the support-folder lock. Every function that changes something
// throws PlatformError.
namespace SaveBackup {

inline const QString folderName = QStringLiteral("Saves backup");
inline const QString incompletePrefix = QStringLiteral(".incomplete-");
inline const QString latest = QStringLiteral("latest");
// In a backup of saves moved aside by an older Cartwheel: whose saves it holds.
inline const QString movedNoteName = QStringLiteral("moved-from.txt");

using Header = SaveOwner::Header;

// A save file that kept changing while it was copied for a move: something is writing it.
class FileInUse : public std::exception {
public:
    explicit FileInUse(QString file) : m_file(std::move(file)) {}
    const QString& file() const { return m_file; }
    const char* what() const noexcept override { return "a save file kept changing"; }

private:
    QString m_file;
};

struct File {
    QString name;
    qint64 bytes = 0;
    QString identity; // the same for two hard links to one file
};

struct Backup {
    QString name;
    QString path;
    QDateTime made; // local time, from the name
    QList<File> files;
    Header game;
    SaveMoment::State state = SaveMoment::State::Whole;
    bool kept = false;     // saves moved aside for another game: kept for good
    QStringList leftOut;   // a partial moment's missing files
    bool recorded = false; // has its own record; an older backup gets one when first read
    qint64 bytes() const;
    QStringList fileNames() const;
};

// A moment just made: its name (empty when every file kept changing, and none was made) and the
// files it lacks because they kept changing.
struct Made {
    QString name;
    QStringList leftOut;
};

// "…/Rivvet64 Player/Saves backup".
QString folder();
// Every backup, newest first. An older backup without a record belongs to the game named in the
// next newer backup of moved saves, else to the recorded owner.
QList<Backup> list();
// The backup called `when`; for "latest", the newest moment of `game` (of any game when no
// game is known).
std::optional<Backup> find(const QString& when, const std::optional<Header>& game);

// A new moment of `game` with every live save file, unless the live files are exactly the
// game's newest whole moment (nothing changed). Neither this nor moveLive applies the keep
// rule: the caller prunes once it no longer needs older moments.
std::optional<Made> backUpChanged(const QDateTime& now, const Header& game);
// The name of a moment that holds exactly the live save files now: the newest of `game` when
// they did not change, else a new one. Nothing when no save file is there.
std::optional<Made> momentOfLive(const QDateTime& now, const Header& game);
// The live save files become a moment of `game` kept for good; throws FileInUse (and changes
// nothing) when one of them keeps changing. Returns the moment's name, or nothing when there
// was no save file.
std::optional<QString> keepLiveForGood(const QDateTime& now, const Header& game);
// Removes the live save files; for a caller that has kept them in a moment.
void removeLive();
// Both: the live save files leave the game's side once they are a moment kept for good.
std::optional<QString> moveLive(const QDateTime& now, const Header& game);
// Puts the moment's files in place beside the game, each replaced in one rename; save files
// there that the moment does not hold go (the caller has kept them in a moment first), except
// those a partial moment lacks. A fragment is laid over the live files: nothing goes.
void restore(const Backup& backup);
// Removes what the keep rule lets go.
void prune();
// Gives every backup made before moments existed its record, once; best effort.
void attributeOlder();

// The save files beside the game and the backup folder: what a reset that takes the saves too
// deletes.
QStringList everything();
// What an interrupted backup, removal or restore left behind: for recovery and reset.
QStringList leftovers();
// Deletes those leftovers; best effort, for a caller that holds the support-folder lock.
void removeLeftovers();

} // namespace SaveBackup
