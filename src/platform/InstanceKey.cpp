#include "platform/InstanceKey.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace InstanceKey {

QString of(const QString& supportFolder) {
    const QString path = QDir::cleanPath(QFileInfo(supportFolder).absoluteFilePath());
    const QByteArray digest =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
    // 64 bits tell any two folders of one user apart.
    return QString::fromLatin1(digest.left(16));
}

QString folder() {
    // The generic cache, not the application's: every process of the program finds the same
    // folder whatever application names it runs under.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base + QStringLiteral("/cartwheel"));
}

bool ensureFolder() {
    const QString path = folder();
    if (QFileInfo(path).isDir()) return true;
    if (!QDir().mkpath(path)) return false;
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

QString file(const QString& prefix, const QString& supportFolder, const QString& suffix) {
    return folder() + u'/' + prefix + u'-' + of(supportFolder) + suffix;
}

} // namespace InstanceKey
