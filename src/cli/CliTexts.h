#pragma once

#include <QString>

// Words only the command line uses.
namespace CliTexts {

inline const QString offerHint =
    QStringLiteral("Run again with --use-existing to use it, or with --download to download Ares.");
inline const QString offerPrompt =
    QStringLiteral("[u] Use that one, [d] Download Ares, [c] Cancel: ");
inline const QString resetPrompt = QStringLiteral("Delete? [y/N] ");
inline const QString nothingDeleted = QStringLiteral("Nothing was deleted.");
inline const QString resetNeedsYes =
    QStringLiteral("Nothing was deleted. Run \"cartwheel reset --yes\" to delete everything.");
inline const QString statusSupport = QStringLiteral("Support folder: %1");
inline const QString statusEmulator = QStringLiteral("Emulator: %1");
inline const QString statusNoEmulator = QStringLiteral("Emulator: none");
inline const QString statusFoundExisting =
    QStringLiteral("Emulator: none (found %1; cartwheel play --use-existing uses it)");
inline const QString statusOwnCopy = QStringLiteral(" (your own copy)");
inline const QString statusVersion = QStringLiteral("Version: %1");
inline const QString statusGame = QStringLiteral("Game: %1");
inline const QString stored = QStringLiteral("stored");
inline const QString notStored = QStringLiteral("not stored");
inline const QString statusFullscreen = QStringLiteral("Fullscreen: %1");
inline const QString on = QStringLiteral("on");
inline const QString off = QStringLiteral("off");

} // namespace CliTexts
