#include "platform/Settings.h"

#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>

// QSettings() uses the organisation and application names set by the entry point: the
// platform's per-user defaults on macOS, ~/.config on Linux.
namespace Settings {

bool fullscreen() {
    return QSettings().value(fullscreenKey, false).toBool();
}

namespace {

// QSettings says only that it could not write; a trial write of the same file, never
// committed, says why.
QString whyNotWritten(const QString& file) {
    QSaveFile trial(file);
    QString reason;
    if (!trial.open(QIODevice::WriteOnly)) reason = trial.errorString();
    trial.cancelWriting();
    return reason.isEmpty() ? QStringLiteral("the file could not be written") : reason;
}

std::optional<QString> store(const QString& key, const QVariant& value) {
    QSettings settings;
    const QVariant before = settings.value(key);
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() == QSettings::NoError) return std::nullopt;
    // QSettings would otherwise go on answering with the value it could not write.
    if (before.isValid())
        settings.setValue(key, before);
    else
        settings.remove(key);
    return settings.fileName() + QStringLiteral(": ") + whyNotWritten(settings.fileName());
}

} // namespace

std::optional<QString> setFullscreen(bool on) {
    return store(fullscreenKey, on);
}

std::optional<QString> externalAresPath() {
    const QVariant value = QSettings().value(externalAresKey);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}

std::optional<QString> setExternalAresPath(const QString& path) {
    return store(externalAresKey, path);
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

void removeStaleLock() {
    const QString path = fileName() + QStringLiteral(".lock");
    if (!QFileInfo::exists(path)) return;
    // QLockFile takes over a lock whose process is gone; unlocking then removes the file.
    QLockFile lock(path);
    if (lock.tryLock(0)) lock.unlock();
}

} // namespace Settings
