#pragma once

#include <QString>

// The support folder and every name the program uses inside it.
namespace Paths {

inline const QString supportFolderName = QStringLiteral("Rivvet64 Player");
inline const QString aresName = QStringLiteral("Ares");
inline const QString aresNewName = QStringLiteral("Ares-new");
inline const QString aresOldName = QStringLiteral("Ares-old");
inline const QString aresFailedPrefix = QStringLiteral("Ares-failed-");
// A copy renamed aside on its way to deletion.
inline const QString aresDeletingPrefix = QStringLiteral("Ares-deleting-");
inline const QString versionFileName = QStringLiteral("ares-version.txt");
// Inside each emulator copy folder: that copy's release tag. Hidden, so the bundle search
// never looks at it.
inline const QString keptTagName = QStringLiteral(".ares-version.txt");
inline const QString gameFileName = QStringLiteral("Rivvet64.z64");
// A game file being copied in, "{prefix}{UUID}", renamed to gameFileName once whole.
inline const QString gameTempPrefix = QStringLiteral("Rivvet64.z64-adding-");
inline const QString archiveFileName = QStringLiteral("ares.zip");
inline const QString appBundleName = QStringLiteral("ares.app");
inline const QString appImageName = QStringLiteral("ares.AppImage");
inline const QString aresWorkPrefix = QStringLiteral("download-ares");
inline const QString gameWorkPrefix = QStringLiteral("download-game");
inline const QString partialDownloadsName = QStringLiteral("Partial downloads");

// Absolute path of the support folder; nothing on disk is touched.
QString support();
// `name` directly inside the support folder.
QString inSupport(const QString& name);

// Creates the support folder and its parents; throws PlatformError.
void ensureSupport();
// A new empty folder "{prefix}-{UUID}" inside the support folder; throws PlatformError.
QString newWorkDir(const QString& prefix);

// A new random UUID in upper-case 8-4-4-4-12 form.
QString newUuidText();

} // namespace Paths
