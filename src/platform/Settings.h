#pragma once

#include <QString>
#include <optional>

// The two per-user settings, read and written afresh on every call (no caching), so that a
// change made elsewhere is seen at once.
namespace Settings {

inline const QString fullscreenKey = QStringLiteral("fullscreen");
inline const QString externalAresKey = QStringLiteral("externalAresPath");

bool fullscreen();
void setFullscreen(bool on);

std::optional<QString> externalAresPath();
void setExternalAresPath(const QString& path);
// False when the settings file could not be written, so the setting may still be there.
bool removeExternalAresPath();
// Where the settings are kept, for messages.
QString fileName();

} // namespace Settings
