#pragma once

#include "platform/PlatformFlavor.h"

#include <QString>

// Where one platform's emulator builds are published and which asset of a release is the
// build for this machine; the rules are the platform profile's.
struct ReleaseSource {
    PlatformFlavor flavor = PlatformFlavor::Mac;
    QString repository; // "OWNER/NAME" on GitHub
    QString arch;       // Linux: the machine name the asset must end with

    // The official macOS archive.
    static ReleaseSource mac();
    // A community build as "…-{arch}.AppImage".
    static ReleaseSource forLinux(const QString& repository, const QString& arch);
    // The source of the profile in use.
    static ReleaseSource current();

    bool matches(const QString& assetName) const;
    // The failure when no asset matches; the caller adds every asset name as details.
    QString noDownloadMessage(const QString& tag) const;
};
