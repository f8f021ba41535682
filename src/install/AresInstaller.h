#pragma once

#include "errors/Cancellation.h"
#include "install/release/ApiAccess.h"
#include "install/release/AresRelease.h"
#include "install/release/ReleaseSource.h"
#include "net/Progress.h"
#include "platform/FileIdentity.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Finding, installing and rolling back the emulator. Stateless: every call looks at the disk
// afresh. Coroutines take their arguments by value because they outlive the caller's frame.
namespace AresInstaller {

// --- Installed state (never fail; a problem yields none) ---
// The version file's tag, or when it is missing or unreadable, the tag the copy in "Ares"
// carries.
std::optional<QString> installedVersion();
// The version file's tag alone.
std::optional<QString> recordedVersion();
// A tag file's content, trimmed; none when missing, unreadable, not UTF-8 or blank.
std::optional<QString> readTag(const QString& path);
// The places an already-installed emulator is looked for, in order.
QStringList externalCandidates();
// One look at the candidates: the first that exists and can play Nintendo 64 games, and the
// first before it that exists but cannot (it says why none is offered).
struct ExternalSearch {
    std::optional<QString> playable;
    std::optional<QString> withoutCore;
};
ExternalSearch searchExternal();
ExternalSearch searchExternal(const QStringList& candidates);
// The first candidate that exists and can play Nintendo 64 games.
std::optional<QString> externalApp();
std::optional<QString> externalApp(const QStringList& candidates);
// The first candidate that exists but cannot play them: it says why none is offered.
std::optional<QString> externalAppWithoutCore();
// Whether the emulator at `app` (a bundle or a program) has the Nintendo 64 core. A plain ELF
// program must carry the core's C++ type names (the mangled "N4ares10Nintendo64"); what cannot
// be searched that way (an AppImage, a script, a Mach-O program, an unreadable file) counts as
// having it.
bool hasNintendo64Core(const QString& app);
// First entry named exactly "ares.app" down to five levels, hidden entries skipped.
std::optional<QString> findApp(const QString& folder);
// What the launcher is given for the copy in "Ares" on this platform, or none.
std::optional<QString> installedApp();
// The program file that launching `app` starts, by its identity; none when there is none.
std::optional<FileIdentity> programOf(const QString& app);
// The same for the copy in "Ares": it stays with that copy through every rename, so a run can
// tell later whether the copy it started is still the one in "Ares".
std::optional<FileIdentity> installedProgram();

// --- Release lookup ---
// The newest release of this platform's source (ReleaseSource::current()).
QUrl latestURL();
QUrl latestURL(const ReleaseSource& source);
// Throws PlatformError for transport failures (cancel: -999), AppError otherwise.
QCoro::Task<AresRelease> fetchLatest(CancelHandle cancel);
QCoro::Task<AresRelease> fetchLatest(ReleaseSource source, CancelHandle cancel);
// With the given token access instead of this process's (tests give another token host).
QCoro::Task<AresRelease> fetchLatest(ReleaseSource source, ApiAccess access, CancelHandle cancel);

// --- Install ---
// Returns what the launcher is given for the new copy in "Ares" (its ares.app, or its
// ares.AppImage on Linux). Throws PlatformError or AppError.
QCoro::Task<QString> install(AresRelease release, ProgressCallback progress, CancelHandle cancel);
// Unpacks `archive` into the existing folder `destination`; not stopped by a cancel.
QCoro::Task<void> unzip(QString archive, QString destination);
// The same with any program that takes ditto's "-x -k ARCHIVE DESTINATION" and reports on
// standard error; unzip() passes unzipProgram().
QCoro::Task<void> unzipWith(QString program, QString archive, QString destination);
// The unpacking program and its arguments for this platform.
QString unzipProgram();
// cartwheel-unzip for a program in `programFolder`: in the helpers folder of an installed
// program, else beside it (the build tree); the second when neither is there.
QString unzipProgramFor(const QString& programFolder);

// --- After the first run of a new copy ---
bool rollback();
void discardOldCopy();

} // namespace AresInstaller
