#include "install/disk/Recovery.h"

#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "install/disk/DiskSteps.h"
#include "install/disk/VersionRecord.h"

#include <QDir>
#include <QFileInfo>

namespace Recovery {

namespace {

bool exists(const QString& name) {
    return QFileInfo::exists(Paths::inSupport(name));
}

// A kill between the two moves of a swap or a rollback leaves no "Ares": the previous copy is
// whole in "Ares-old" (it only ever moves by rename) and is the last one known to have run.
bool putPreviousCopyBack() {
    if (exists(Paths::aresName) || !exists(Paths::aresOldName)) return false;
    return DiskSteps::tryMove(Paths::inSupport(Paths::aresOldName),
                              Paths::inSupport(Paths::aresName));
}

// Temporary tag files a kill left inside a copy folder.
QStringList temporaryTagsIn(const QString& folder) {
    QStringList paths;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({Paths::keptTagName + QStringLiteral(".*")},
                       QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive))
        paths << dir.filePath(name);
    return paths;
}

void matchVersionFile(bool putBack) {
    const QString current = Paths::inSupport(Paths::aresName);
    if (!QFileInfo::exists(current)) {
        VersionRecord::forget();
        return;
    }
    if (const auto tag = VersionRecord::tagOf(current)) {
        if (AresInstaller::recordedVersion() != tag) VersionRecord::write(*tag);
    } else if (putBack) {
        // A copy with no tag of its own came back: the file names the copy that went.
        VersionRecord::forget();
    }
    // Otherwise a copy from before copies kept their tag: the file is all there is to go by.
}

} // namespace

QStringList leftovers() {
    const QDir support(Paths::support());
    if (!support.exists()) return {};
    const QStringList patterns = {
        Paths::aresNewName,
        Paths::aresFailedPrefix + u'*',
        Paths::aresDeletingPrefix + u'*',
        Paths::aresWorkPrefix + QStringLiteral("-*"),
        Paths::gameWorkPrefix + QStringLiteral("-*"),
        Paths::gameTempPrefix + u'*',
        Paths::versionFileName + QStringLiteral(".*"),
    };
    QStringList paths;
    const auto filter =
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::CaseSensitive;
    for (const QString& name : support.entryList(patterns, filter))
        paths << support.filePath(name);
    for (const QString& copy : {Paths::aresName, Paths::aresOldName})
        paths << temporaryTagsIn(support.filePath(copy));
    return paths;
}

void run() {
    if (!QFileInfo::exists(Paths::support())) return;
    const bool putBack = putPreviousCopyBack();
    // Whatever an unpacker left in "Ares-new" goes too: that copy may be unfinished.
    for (const QString& path : leftovers())
        DiskSteps::remove(path);
    // Made for bytes a download might keep; a kill before it kept any leaves it empty.
    QDir(Paths::support()).rmdir(Paths::partialDownloadsName);
    matchVersionFile(putBack);
}

} // namespace Recovery
