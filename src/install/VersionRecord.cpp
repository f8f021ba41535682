#include "install/VersionRecord.h"

#include "install/AresInstaller.h"
#include "install/Paths.h"

#include <QFile>
#include <QSaveFile>

namespace VersionRecord {

namespace {
// Hidden, so the bundle search never looks at it.
const QString kKeptName = QStringLiteral("/.ares-version.txt");
} // namespace

void write(const QString& tag) {
    QSaveFile file(Paths::inSupport(Paths::versionFileName));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(tag.toUtf8());
    file.commit();
}

void keepWith(const QString& folder) {
    const auto tag = AresInstaller::installedVersion();
    if (!tag) return;
    QSaveFile file(folder + kKeptName);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(tag->toUtf8());
    file.commit();
}

void restoreFrom(const QString& folder) {
    QFile kept(folder + kKeptName);
    if (kept.open(QIODevice::ReadOnly)) {
        const QString tag = QString::fromUtf8(kept.readAll()).trimmed();
        kept.close();
        kept.remove();
        if (!tag.isEmpty()) {
            write(tag);
            return;
        }
    }
    // The copy that is back came with no known tag: claiming the failed one's would be wrong.
    QFile::remove(Paths::inSupport(Paths::versionFileName));
}

} // namespace VersionRecord
