/*
 * Lists the paths a reset deletes, and deletes one path per call. The order of the list matters,
 * so a caller should hand the paths to remove from first to last.
 */
#include "saves/SupportFolderReset.h"

#include "install/Paths.h"
#include "install/disk/DiskSteps.h"
#include "install/disk/Recovery.h"
#include "install/release/ReleaseListRequest.h"
#include "platform/FileRemoval.h"
#include "saves/SaveBackup.h"

#include <QFileInfo>

namespace SupportFolderReset {

QStringList targets(bool savesToo) {
    QStringList targets;
    for (const QString& name :
         {Paths::aresOldName, Paths::aresName, Paths::aresNewName, Paths::gameFileName,
          Paths::versionFileName, Paths::partialDownloadsName})
        targets << Paths::inSupport(name);
    // Leftovers go even when the saves stay.
    targets += Recovery::leftovers() + SaveBackup::leftovers();
    // The kept release list is a download too, outside the support folder: without it the next
    // check asks GitHub afresh instead of revalidating what was "deleted".
    targets << ReleaseListRequest::cacheFolder();
    if (savesToo) targets += SaveBackup::everything();
    return targets;
}

std::optional<QString> remove(const QString& target) {
    QString doomed = target;
    const QString name = QFileInfo(target).fileName();
    if (name == Paths::aresName || name == Paths::aresOldName) {
        // A new UUID in each name keeps this copy apart from one left aside by an earlier attempt.
        const QString aside = Paths::inSupport(Paths::aresDeletingPrefix + Paths::newUuidText());
        // If the move fails, `doomed` still names the original path, and the deletion happens
        // there.
        if (DiskSteps::tryMove(target, aside)) doomed = aside;
    }
    if (const auto refusal = FileRemoval::removeAll(doomed))
        return doomed + QStringLiteral(": ") + refusal->description();
    return std::nullopt;
}

bool fileInPlaceOfFolder() {
    const QFileInfo support(Paths::support());
    // QFileInfo follows symbolic links, so a link to a folder counts as a folder.
    return support.exists() && !support.isDir();
}

} // namespace SupportFolderReset
