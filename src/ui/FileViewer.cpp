#include "FileViewer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace FileViewer {

namespace {
// No viewer that can select: open the folder that holds it.
[[maybe_unused]] void openHoldingFolder(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
} // namespace

#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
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
#endif

void showSelected(const QString& path) {
#if defined(Q_OS_MACOS)
    QProcess::startDetached(QStringLiteral("/usr/bin/open"), {QStringLiteral("-R"), path});
#elif defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    showSelectedOver(QDBusConnection::sessionBus(), path, openHoldingFolder);
#else
    openHoldingFolder(path);
#endif
}

} // namespace FileViewer
