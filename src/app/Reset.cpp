// Deleting everything that was downloaded and forgetting the player's own emulator.
#include "app/AppModel.h"

#include "app/Texts.h"
#include "install/Paths.h"
#include "install/disk/DiskSteps.h"
#include "install/disk/Recovery.h"
#include "platform/FileRemoval.h"
#include "platform/Settings.h"
#include "saves/SaveBackup.h"

#include <QFileInfo>

namespace {

// What a reset deletes: what was downloaded, and what interrupted work left behind. The
// previous copy goes before the current one: a kill between the two leaves "Ares" alone, never
// "Ares-old" alone, which recovery would put back as the current copy.
QStringList resetTargets() {
    QStringList targets;
    for (const QString& name :
         {Paths::aresOldName, Paths::aresName, Paths::aresNewName, Paths::gameFileName,
          Paths::versionFileName, Paths::partialDownloadsName})
        targets << Paths::inSupport(name);
    return targets + Recovery::leftovers() + SaveBackup::leftovers();
}

// An emulator copy is renamed aside before it is deleted, so that a kill or a refusal half way
// leaves a leftover for recovery, never a half-deleted copy that still looks installed. Answers
// the refusal as a line of the details, naming where the rest now lies.
std::optional<QString> removeTarget(const QString& target) {
    QString doomed = target;
    const QString name = QFileInfo(target).fileName();
    if (name == Paths::aresName || name == Paths::aresOldName) {
        const QString aside = Paths::inSupport(Paths::aresDeletingPrefix + Paths::newUuidText());
        if (DiskSteps::tryMove(target, aside)) doomed = aside;
    }
    if (const auto refusal = FileRemoval::removeAll(doomed))
        return doomed + QStringLiteral(": ") + refusal->description();
    return std::nullopt;
}

// A file where the support folder belongs is not ours to delete, and nothing of ours can lie
// in it; but every download fails while it is there, so the reset must not claim success.
std::optional<QString> fileInPlaceOfSupport() {
    const QFileInfo support(Paths::support());
    if (!support.exists() || support.isDir()) return std::nullopt;
    return Texts::fileInPlaceOfFolder(Paths::support());
}

} // namespace

void AppModel::reset(bool savesToo) {
    if (m_stage != Stage::Idle) return;
    const SupportFolderLock lock = lockForChange();
    if (!lock) {
        apply(lockRefused(lock, Intent::Change));
        return;
    }
    if (!savesToo) keepSavesBeforeChange(); // the game goes: its saves are kept first
    // 1. Each target goes on its own: one that refuses does not keep the others.
    QStringList refusals;
    if (const auto blocked = fileInPlaceOfSupport()) refusals << *blocked;
    for (const QString& target :
         resetTargets() + (savesToo ? SaveBackup::everything() : QStringList())) {
        if (const auto refusal = removeTarget(target)) refusals << *refusal;
    }
    // 2. Forget the player's own emulator.
    if (!Settings::removeExternalAresPath())
        refusals << Settings::fileName() + QStringLiteral(": ") + Texts::settingKept;
    // 3. Show what is left, and say plainly when something could not go.
    clearMessages();
    refreshState();
    apply(refusals.isEmpty()
              ? CommandOutcome::told(Texts::resetDone)
              : CommandOutcome::refused(AppError(Texts::resetIncomplete, refusals.join(u'\n'))));
}
