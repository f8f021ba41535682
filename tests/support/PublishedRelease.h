#pragma once

#include "install/release/AresRelease.h"

#include <QString>

class FakeServer;

// Serves the archive at `zipPath` from `server` at "/dl/{file name}" and returns the release
// as the release list would describe it: tag releaseTag(version), the file's size and SHA-256.
// Pair with makeReleaseZip (ReleaseZip.h):
//
//   const QString zip = dir.filePath("ares-v2.zip");
//   makeReleaseZip(zip, 2);
//   const AresRelease release = publishRelease(server, zip, 2);
AresRelease publishRelease(FakeServer& server, const QString& zipPath, int version);
