/*
 * Keeps a flavor with its repository and arch; matches() and noDownloadMessage() ask the profile
 * of that stored flavor, so their answers do not depend on the profile in use, which only
 * current() consults.
 */
#include "install/release/ReleaseSource.h"

#include "install/PlatformProfile.h"

ReleaseSource ReleaseSource::mac() {
    return {PlatformFlavor::Mac, QStringLiteral("ares-emulator/ares"), {}};
}

ReleaseSource ReleaseSource::forLinux(const QString& repository, const QString& arch) {
    return {PlatformFlavor::Linux, repository, arch};
}

ReleaseSource ReleaseSource::current() {
    return PlatformProfile::current().releaseSource();
}

bool ReleaseSource::matches(const QString& name) const {
    return PlatformProfile::of(flavor).matchesAsset(name, arch);
}

QString ReleaseSource::noDownloadMessage(const QString& tag) const {
    return PlatformProfile::of(flavor).noDownloadMessage(tag, arch);
}
