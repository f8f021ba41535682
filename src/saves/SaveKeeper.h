#pragma once

#include "saves/SaveBackup.h"
#include "saves/SaveOwner.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// When the saves beside the stored game become a moment, and what happens to them when another
// game takes the stored game's place. The saves belong to the recorded owner (a game's header,
// SaveOwner), or, while none is recorded, to the stored game. Stateless; the caller holds the
// support-folder lock. Each function throws PlatformError when a moment cannot be written; the
// saves beside the game are then as they were.
namespace SaveKeeper {

using Header = SaveOwner::Header;

// What a backup or a change of game did, for the sentence that tells the player.
struct Kept {
    std::optional<QString> movedTo;     // the outgoing game's saves became this moment
    std::optional<QString> broughtBack; // the incoming game's newest moment, put back
    Header game;                        // the incoming game
    QStringList leftOut;                // files that kept changing, left out of a moment
};

// Puts right a change of game that a killed process left half done: the moment that belongs
// beside the game at that point (the outgoing game's, or the incoming game's once it is
// recorded) is put back. For a caller that holds the support-folder lock; throws PlatformError.
void carryOn();

// The game the live saves belong to: the recorded owner, else the stored game, else none.
Header liveGame();
// The game stored now, by its header; else the recorded owner (no game stored); else none.
std::optional<Header> storedGame();

// Before the stored game is replaced by the same game or deleted: the saves become a moment
// when they changed.
Kept beforeChange(const QDateTime& now);

// Before the game file `next` takes the stored game's place. When it is another game (by its
// header; a blank title or game code is never the same game), the saves go over to it first:
// the outgoing game's saves become a moment kept for good, and the incoming game's newest
// moment, if it has one, is put back. Throws SaveBackup::FileInUse, with nothing changed, when a
// save of the outgoing game keeps changing. Otherwise as beforeChange.
Kept beforeNewGame(const QDateTime& now, const QString& next);

// After a game file was downloaded into the stored game's place: the saves go over to it as
// beforeNewGame does, when it is another game.
Kept afterNewGame(const QDateTime& now);

// Before a launch of the stored game. A stored game that is not exactly the recorded owner (it
// was replaced by hand, or by a process killed before it could move the saves) gets the saves
// moved over as beforeNewGame does; otherwise the saves become a moment when they changed.
Kept beforeLaunch(const QDateTime& now);

// Whether save files lie beside the game that belong to another game than the stored one (the
// recorded owner is not exactly its header): a launch would let the stored game overwrite them.
bool anotherGamesSaves();

// When a run of the stored game has ended: the saves become a moment when they changed.
Kept afterRun(const QDateTime& now);

} // namespace SaveKeeper
