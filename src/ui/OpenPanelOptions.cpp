/*
 * Turns extensions, paths and URLs into the forms a file dialog takes and gives back. The
 * functions keep no state and report unusable input as an empty result.
 */
#include "OpenPanelOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QStringList OpenPanelOptions::nameFilters(const QString& message, const QStringList& extensions) {
    if (extensions.isEmpty()) return {};
    QStringList patterns;
    for (const QString& extension : extensions) {
        // An extension without letters, such as 001, gives one pattern, not two.
        patterns << QStringLiteral("*.") + extension.toLower();
        // Name filters are case-sensitive on Linux; ROMs often come in capitals.
        if (extension.toUpper() != extension.toLower())
            patterns << QStringLiteral("*.") + extension.toUpper();
    }
    const QString globs = patterns.join(u' ');
    if (message.isEmpty()) return {globs};
    return {message + QStringLiteral(" (") + globs + u')'};
}

QUrl OpenPanelOptions::startFolder() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The reported location may not exist on disk, hence the folder check.
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir()) return QUrl::fromLocalFile(downloads);
    return QUrl::fromLocalFile(QDir::homePath());
}

QString OpenPanelOptions::localPath(const QUrl& file) {
    return file.isLocalFile() ? file.toLocalFile() : QString();
}

QString OpenPanelOptions::kindOf(const QString& path) {
    const QFileInfo info(path);
    // QFileInfo follows symbolic links, so a link to a folder counts as a folder and a broken link
    // gives an empty string.
    if (info.isDir()) return QStringLiteral("folder");
    if (info.isFile()) return QStringLiteral("file");
    return {};
}

QUrl OpenPanelOptions::fileUrl(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

QUrl OpenPanelOptions::parentOf(const QUrl& folder) {
    // Cleaning drops a trailing slash: /a/b/ becomes /a/b, whose parent is /a; uncleaned,
    // absolutePath would return /a/b itself.
    const QString path = QDir::cleanPath(folder.toLocalFile());
    if (path.isEmpty() || path == QStringLiteral("/")) return {};
    return QUrl::fromLocalFile(QFileInfo(path).absolutePath());
}
