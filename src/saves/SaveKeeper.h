#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// When the stored game's saves are backed up, and when they are moved aside because a different
// game took the stored game's place. Stateless; the caller holds the support-folder lock. Each
// function throws PlatformError when a backup cannot be written; the saves beside the game are
// then as they were.
namespace SaveKeeper {

// Before the stored game is replaced or deleted: the game it is now is recorded as the saves'
// owner when nothing is recorded yet, and the saves that changed are backed up.
void beforeChange(const QDateTime& now);

// After a new game file was stored (added by hand or downloaded): when it is not the game the
// saves belong to (by its header; a blank title or game code is never the same game), the saves
// are moved into a new backup, whose name is returned. The new game becomes the owner.
std::optional<QString> afterNewGame(const QDateTime& now);

// Before a launch of the stored game. A stored game that is not exactly the recorded owner (it
// was replaced by hand, or by a process killed before it could move the saves) gets the saves
// moved aside as afterNewGame does, and that backup's name is returned; otherwise the saves
// that changed are backed up.
std::optional<QString> beforeLaunch(const QDateTime& now);

// Whether save files lie beside the game that belong to another game than the stored one (the
// recorded owner is not exactly its header): a launch would let the stored game overwrite them.
bool anotherGamesSaves();

// When a run of the stored game has ended: the saves that changed are backed up.
void afterRun(const QDateTime& now);

} // namespace SaveKeeper
