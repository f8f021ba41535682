#pragma once

#include <QByteArray>
#include <QString>

// Release archives shaped like the real emulator downloads, for install and controller tests.
//
//   ares-v{n}/ares.app/Contents/Info.plist        CFBundleExecutable = "ares"
//   ares-v{n}/ares.app/Contents/MacOS/ares        executable shell script (options.script)
//   ares-v{n}/ares.app/Contents/Resources/ares-link -> ../MacOS/ares   (in-tree symlink)
//   ares-v{n}/README.txt                          "ares v{n}"
//
// Example: makeReleaseZip(dir.filePath("ares.zip"), 2) returns "ares-v2/ares.app".
struct ReleaseZipOptions {
    // Level of "ares.app" below the archive root, "ares-v{n}" being level 1. Above 2, folders
    // "deeper-3", "deeper-4", ... are put in between; 6 puts it out of the installer's reach.
    int appLevel = 2;
    // false: the archive holds "ares-v{n}/README.txt" only.
    bool withApp = true;
    // Content of Contents/MacOS/ares.
    QByteArray script = "#!/bin/sh\nexit 0\n";
    // When above 0, adds "ares-v{n}/padding.bin" holding that many zero bytes; the archive is
    // deflated, so it stays small while its contents grow (for a disk that fills up).
    qint64 paddingBytes = 0;
};

// Writes the archive to `path` and returns the path of ares.app inside it ("" when withApp is
// false). Throws std::runtime_error when the archive cannot be written (QtTest reports it).
QString makeReleaseZip(const QString& path, int version, const ReleaseZipOptions& options = {});

// The tag a release archive of `version` is published under: "v{n}".
QString releaseTag(int version);
