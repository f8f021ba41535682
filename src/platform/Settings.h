#pragma once

#include <QString>
#include <optional>

// The two per-user settings, read and written afresh on every call (no caching), so that a
// change made elsewhere is seen at once.
namespace Settings {

inline const QString fullscreenKey = QStringLiteral("fullscreen");
inline const QString externalAresKey = QStringLiteral("externalAresPath");

// The setters answer why the settings could not be written ("{file}: {reason}"), or nothing
// when they were. A value that was not written is not kept for the rest of the run either.
bool fullscreen();
std::optional<QString> setFullscreen(bool on);

std::optional<QString> externalAresPath();
std::optional<QString> setExternalAresPath(const QString& path);
// False when the settings file could not be written, so the setting may still be there.
bool removeExternalAresPath();
// Where the settings are kept, for messages.
QString fileName();
// Removes the lock file that a process killed while it wrote the settings left beside them
// ("{file}.lock"); a lock whose holder still runs stays. Best effort.
void removeStaleLock();

} // namespace Settings
