#pragma once

#include "install/release/ReleaseSource.h"
#include "install/unpack/CopyLayout.h"
#include "launch/Launcher.h"
#include "platform/PlatformFlavor.h"

#include <QString>
#include <QStringList>
#include <optional>

// Everything about the emulator that differs between the two platforms, one profile each: where
// builds are published and which asset is this machine's, how an installed copy looks, where an
// emulator already on the machine is looked for, how a release tag is shown, whether the
// emulator may be a plain program file and which tool unpacks an archive. The rest of the install
// is shared.
struct PlatformProfile {
    PlatformFlavor flavor;
    // The source with the configured Linux repository and this machine's name.
    ReleaseSource (*releaseSource)();
    // Whether `assetName` is the build for `arch` (empty on macOS) among a release's assets.
    bool (*matchesAsset)(const QString& assetName, const QString& arch);
    // The failure when no asset matches; the caller adds every asset name as details.
    QString (*noDownloadMessage)(const QString& tag, const QString& arch);
    // How a release tag reads where the player sees it (ReleaseTag).
    QString (*shownTag)(const QString& tag);
    CopyLayout copy;
    // The places an already-installed emulator is looked for, in order.
    QStringList (*candidates)();
    // Distributions install the emulator as a plain program (/usr/bin/ares), and an AppImage is
    // one too; on macOS only a bundle is started.
    bool startsPlainPrograms;
    // What keeps a program from running here, as the install checks its download: Linux
    // looks at the file's format; macOS leaves that to the system.
    Launcher::ProgramCheck programCheck;
    // The unpacking program, taking ditto's "-x -k ARCHIVE DESTINATION".
    QString (*unpacker)();

    // The program launching `app` starts under this profile, if it is an executable file.
    std::optional<QString> programIn(const QString& app) const;

    static const PlatformProfile& of(PlatformFlavor flavor);
    // The behaviour in use (Platform::flavor(): the build's unless a test chose the other).
    static const PlatformProfile& current();
    // What this machine has, whichever behaviour is in use: the unpacker must exist here.
    static const PlatformProfile& built();
};
