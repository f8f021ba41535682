#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// How an installed emulator copy looks on one platform, and how a checked download becomes one.
// The install around it (work folder, checks, swap, old copy, version record) is shared; each
// platform's profile holds its layout.
struct CopyLayout {
    // The download's file name inside the work folder.
    QString downloadName;
    // Fills the new, empty folder `fresh` from the checked download. Throws AppError or
    // PlatformError; the caller deletes `fresh` after a failure.
    QCoro::Task<void> (*prepare)(QString download, QString fresh);
    // Why the prepared copy in `fresh` could not be started here, as a sentence for the error's
    // details (what was found); none when it can. Never fails.
    std::optional<QString> (*refusal)(const QString& fresh);
    // What the launcher is given for a copy folder ("Ares", "Ares-new"), or none when the copy
    // holds nothing that can run here. Never fails.
    std::optional<QString> (*appIn)(const QString& folder);
    // Whether a current copy that holds nothing to run here is discarded instead of kept as the
    // previous copy: a failed first run would otherwise put it back in place.
    bool discardsUnusableCopy;
    // The failure when the copy that was swapped in holds nothing to launch.
    QString missingAfterSwap;
};

namespace MacCopy {
// Unpacks the archive and insists on an "ares.app" within five levels.
QCoro::Task<void> prepare(QString archive, QString fresh);
// The bundle's program must be there and executable.
std::optional<QString> refusal(const QString& fresh);
std::optional<QString> appIn(const QString& folder);
} // namespace MacCopy

namespace LinuxCopy {
// The downloaded file becomes "ares.AppImage" in `fresh`, executable (mode 0755).
QCoro::Task<void> prepare(QString download, QString fresh);
// "ares.AppImage" must be a program for this machine (ProgramFormat).
std::optional<QString> refusal(const QString& fresh);
// "ares.AppImage", or an "ares.app" bundle whose program can run on this machine (what earlier
// versions installed; a macOS build cannot).
std::optional<QString> appIn(const QString& folder);
} // namespace LinuxCopy
