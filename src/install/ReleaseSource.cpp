/*
 * Describes where one platform's builds are published and recognises its asset by name. Each
 * source carries its own flavor and arch, and matches and noDownloadMessage go by those, so a
 * source made for the other platform behaves the same on any machine. Only current looks at the
 * platform in use.
 */
#include "install/ReleaseSource.h"

#include "install/ReleaseTag.h"
#include "platform/ServiceAddresses.h"

ReleaseSource ReleaseSource::mac() {
    return {PlatformFlavor::Mac, QStringLiteral("ares-emulator/ares"), {}};
}

ReleaseSource ReleaseSource::forLinux(const QString& repository, const QString& arch) {
    return {PlatformFlavor::Linux, repository, arch};
}

ReleaseSource ReleaseSource::current() {
    if (Platform::flavor() == PlatformFlavor::Mac) return mac();
    return forLinux(ServiceAddresses::current().linuxReleases, Platform::machineArch());
}

// With arch "x86_64", "ares-x86_64.AppImage" matches and "ares-aarch64.AppImage" does not. A macOS
// source ignores arch.
bool ReleaseSource::matches(const QString& name) const {
    if (flavor == PlatformFlavor::Mac)
        return name.startsWith(u"ares-macos") && name.endsWith(u".zip") && !name.contains(u"dSYMs");
    // The ".zsync" files beside each AppImage end differently and never match.
    return !arch.isEmpty() && name.endsWith(u'-' + arch + QStringLiteral(".AppImage"));
}

QString ReleaseSource::noDownloadMessage(const QString& tag) const {
    if (flavor == PlatformFlavor::Mac)
        return QStringLiteral("The latest Ares release (%1) has no macOS download.")
            .arg(ReleaseTag::shown(tag, flavor));
    return QStringLiteral("The latest Ares release (%1) has no download for this computer "
                          "(Linux %2).")
        .arg(ReleaseTag::shown(tag, flavor), arch);
}
