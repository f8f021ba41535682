#include "install/LinuxCandidates.h"

#include "install/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace LinuxCandidates {

namespace {

QList<qint64> versionIn(const QString& name) {
    static const QRegularExpression number(QStringLiteral("\\d+(?:\\.\\d+)*"));
    const QRegularExpressionMatch match = number.match(name);
    QList<qint64> parts;
    if (!match.hasMatch()) return parts;
    for (const QString& part : match.captured().split(u'.'))
        parts << part.left(18).toLongLong(); // digits beyond 18 cannot matter for a version
    return parts;
}

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// $XDG_DATA_HOME when it is an absolute path, as the base directory rules say, else
// ~/.local/share.
QString userDataHome() {
    const QString set = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isAbsolutePath(set)) return set;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

} // namespace

QString highestVersioned(QStringList names) {
    std::sort(names.begin(), names.end());
    QString best;
    QList<qint64> bestVersion;
    for (const QString& name : std::as_const(names)) {
        const QList<qint64> version = versionIn(name);
        // An empty list compares below every version; only a strictly higher one replaces.
        if (best.isEmpty() || bestVersion < version) {
            best = name;
            bestVersion = version;
        }
    }
    return best;
}

QStringList list(const QString& systemExports) {
    QStringList candidates;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ares"));
    if (!onPath.isEmpty()) candidates << onPath;

    // Flatpak's launchers take our arguments as they are; the exported script runs the app.
    for (const QString& exports :
         {userDataHome() + QStringLiteral("/flatpak/exports/bin"), systemExports}) {
        const QString launcher = QDir(exports).filePath(flatpakId);
        if (isExecutableFile(launcher)) candidates << launcher;
    }

    const QDir applications(QDir::homePath() + QStringLiteral("/Applications"));
    const QString plain = applications.filePath(Paths::appImageName);
    if (isExecutableFile(plain)) candidates << plain;

    QStringList names;
    for (const QString& name : applications.entryList({QStringLiteral("ares*.AppImage")},
                                                      QDir::Files | QDir::CaseSensitive)) {
        if (name != Paths::appImageName && isExecutableFile(applications.filePath(name)))
            names << name;
    }
    if (const QString best = highestVersioned(names); !best.isEmpty())
        candidates << applications.filePath(best);
    return candidates;
}

} // namespace LinuxCandidates
