/*
 * Builds the support folder's path and creates folders in it. support and inSupport only compute
 * text, while ensureSupport and newWorkDir write to disk and turn a failure into a PlatformError.
 */
#include "install/Paths.h"

#include "platform/PlatformError.h"

#include <QDir>
#include <QStandardPaths>
#include <QUuid>
#include <filesystem>

namespace Paths {

QString support() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + u'/' + supportFolderName);
}

QString inSupport(const QString& name) {
    return support() + u'/' + name;
}

namespace {
// A folder that already exists is no error here, so newWorkDir relies on the fresh UUID for its
// folder being new and empty.
void createFolder(const QString& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.toStdString(), ec);
    if (ec) throw PlatformError::fromFileSystem(ec, path, PlatformError::FileAction::Write);
}
} // namespace

void ensureSupport() {
    createFolder(support());
}

QString newWorkDir(const QString& prefix) {
    ensureSupport();
    const QString path = inSupport(prefix + u'-' + newUuidText());
    createFolder(path);
    return path;
}

QString newUuidText() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace Paths
