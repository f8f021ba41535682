/*
 * Keeps the release tag in two places, the version file in the support folder and a small file
 * inside each copy folder, and carries it from one to the other. A failed write of a copy's tag
 * reaches the caller, while a failed write of the version file ends in its removal.
 */
#include "install/disk/VersionRecord.h"

#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "install/disk/DiskSteps.h"
#include "platform/PlatformError.h"

#include <QFile>

namespace VersionRecord {

namespace {

QString recordPath() {
    return Paths::inSupport(Paths::versionFileName);
}

QString keptPath(const QString& folder) {
    return folder + u'/' + Paths::keptTagName;
}

} // namespace

void write(const QString& tag) {
    try {
        DiskSteps::writeAtomically(recordPath(), tag.toUtf8());
    } catch (const PlatformError&) {
        // A file naming the copy before would be believed: without it, the copy's own tag is.
        forget();
    }
}

void forget() {
    if (QFile::exists(recordPath())) DiskSteps::remove(recordPath());
}

std::optional<QString> tagOf(const QString& folder) {
    return AresInstaller::readTag(keptPath(folder));
}

void keepIn(const QString& folder, const QString& tag) {
    DiskSteps::writeAtomically(keptPath(folder), tag.toUtf8());
}

void keepInstalledTagIn(const QString& folder) {
    // A tag the copy already carries wins over the installed one and is not rewritten.
    if (tagOf(folder)) return;
    if (const auto installed = AresInstaller::installedVersion()) keepIn(folder, *installed);
}

void restoreFrom(const QString& folder) {
    if (const auto tag = tagOf(folder))
        write(*tag);
    else
        forget();
}

} // namespace VersionRecord
