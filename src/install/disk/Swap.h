#pragma once

#include <QString>

// Putting a prepared copy in place of the current one.
namespace Swap {

// Makes the complete copy in "Ares-new" the current "Ares" for release `tag`, keeping the
// current copy (if any) as "Ares-old", and records the tag. Throws PlatformError when a move
// fails; then the current copy is back in "Ares" and the new one waits in "Ares-new".
//
// The order makes every kill recoverable: the new copy carries its tag before it moves, the
// current one before it is set aside, and the version file changes last, so Recovery can
// always tell which release "Ares" holds and find the previous copy whole.
void putNewCopyInPlace(const QString& tag);

} // namespace Swap
