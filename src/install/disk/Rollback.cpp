// After the first run of a freshly installed copy: put the previous copy back, or let it go.
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "install/disk/DiskSteps.h"
#include "install/disk/VersionRecord.h"

#include <QFileInfo>

namespace AresInstaller {

bool rollback() {
    const QString current = Paths::inSupport(Paths::aresName);
    const QString previous = Paths::inSupport(Paths::aresOldName);
    if (!QFileInfo::exists(previous)) return false;

    // The failed copy moves aside first, so the previous copy is never deleted: if the second
    // move fails, both copies are still on disk. A kill between the two moves leaves "Ares"
    // missing beside "Ares-old", which Recovery finishes the same way.
    const QString parking = Paths::inSupport(Paths::aresFailedPrefix + Paths::newUuidText());
    if (!DiskSteps::tryMove(current, parking)) return false;
    if (!DiskSteps::tryMove(previous, current)) return false;
    VersionRecord::restoreFrom(current);
    DiskSteps::remove(parking);
    return true;
}

void discardOldCopy() {
    DiskSteps::discardFolder(Paths::inSupport(Paths::aresOldName));
}

} // namespace AresInstaller
