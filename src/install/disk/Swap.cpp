#include "install/disk/Swap.h"

#include "install/Paths.h"
#include "install/disk/DiskSteps.h"
#include "install/disk/VersionRecord.h"

#include <QFileInfo>

namespace Swap {

void putNewCopyInPlace(const QString& tag) {
    const QString fresh = Paths::inSupport(Paths::aresNewName);
    const QString current = Paths::inSupport(Paths::aresName);
    const QString previous = Paths::inSupport(Paths::aresOldName);

    const bool hadCurrent = QFileInfo::exists(current);
    try {
        VersionRecord::keepIn(fresh, tag);
        if (hadCurrent) VersionRecord::keepInstalledTagIn(current);
    } catch (...) {
        // Nothing has moved yet: the new copy goes, the current one stays as it was.
        DiskSteps::remove(fresh);
        throw;
    }
    if (hadCurrent) {
        // Only one previous copy is kept. Without a current copy to replace it, the previous
        // one stays: it may be the last copy that ever ran.
        DiskSteps::discardFolder(previous);
        DiskSteps::move(current, previous);
    }
    try {
        DiskSteps::move(fresh, current);
    } catch (...) {
        // Only a copy this swap moved aside goes back; a stale one that survived its deletion
        // stays where it is.
        if (hadCurrent) DiskSteps::tryMove(previous, current);
        throw;
    }
    VersionRecord::write(tag);
}

} // namespace Swap
