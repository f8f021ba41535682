// After the first run of a freshly installed copy: put the previous copy back, or let it go.
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "install/VersionRecord.h"

#include <filesystem>

namespace AresInstaller {

namespace fs = std::filesystem;

namespace {
fs::path inSupport(const QString& name) {
    return fs::path(Paths::inSupport(name).toStdString());
}
} // namespace

bool rollback() {
    std::error_code ec;
    const fs::path current = inSupport(Paths::aresName);
    const fs::path previous = inSupport(Paths::aresOldName);
    if (!fs::exists(previous, ec)) return false;

    // The failed copy moves aside first, so the previous copy is never deleted: if the second
    // move fails, both copies are still on disk.
    const fs::path parking = inSupport(Paths::aresFailedPrefix + Paths::newUuidText());
    fs::rename(current, parking, ec);
    if (ec) return false;
    fs::rename(previous, current, ec);
    if (ec) return false;
    VersionRecord::restoreFrom(Paths::inSupport(Paths::aresName));
    fs::remove_all(parking, ec);
    return true;
}

void discardOldCopy() {
    std::error_code ec;
    fs::remove_all(inSupport(Paths::aresOldName), ec);
}

} // namespace AresInstaller
