#include "platform/Settings.h"

#include <QSettings>

// QSettings() uses the organisation and application names set by the entry point: the
// platform's per-user defaults on macOS, ~/.config on Linux.
namespace Settings {

bool fullscreen() {
    return QSettings().value(fullscreenKey, false).toBool();
}

void setFullscreen(bool on) {
    QSettings settings;
    settings.setValue(fullscreenKey, on);
    settings.sync();
}

std::optional<QString> externalAresPath() {
    const QVariant value = QSettings().value(externalAresKey);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}

void setExternalAresPath(const QString& path) {
    QSettings settings;
    settings.setValue(externalAresKey, path);
    settings.sync();
}

bool removeExternalAresPath() {
    QSettings settings;
    if (!settings.contains(externalAresKey)) return true;
    settings.remove(externalAresKey);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString fileName() {
    return QSettings().fileName();
}

} // namespace Settings
