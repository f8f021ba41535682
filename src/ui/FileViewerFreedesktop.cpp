// Desktops that follow freedesktop.org: the file manager's FileManager1 interface on the session
// bus, and the holding folder where nothing answers it.
#include "FileViewerFreedesktop.h"
#include "FileViewer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace FileViewer {

namespace {
// No viewer that can select: open the folder that holds it; false when nothing can.
bool openHoldingFolder(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
} // namespace

void showSelectedOver(const QDBusConnection& bus, const QString& path,
                      std::function<void(const QString&)> fallback) {
    if (!bus.isConnected()) {
        fallback(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // The bus's default time-out: a file manager started on demand may take a while to answer,
    // and an answer that comes late is still better than a second window from the fallback.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, path, fallback = std::move(fallback)] {
                         watcher->deleteLater();
                         if (watcher->isError()) fallback(path);
                     });
}

void showSelected(const QString& path, std::function<void()> failed) {
    showSelectedOver(QDBusConnection::sessionBus(), path,
                     [failed = std::move(failed)](const QString& shown) {
                         if (!openHoldingFolder(shown)) failed();
                     });
}

} // namespace FileViewer
