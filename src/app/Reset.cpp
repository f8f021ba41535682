// Deleting everything that was downloaded and forgetting the player's own emulator.
#include "app/AppModel.h"

#include "app/Texts.h"
#include "install/Paths.h"
#include "platform/Settings.h"
#include "saves/SupportFolderReset.h"

void AppModel::reset(bool savesToo) {
    if (m_stage != Stage::Idle) return;
    const SupportFolderLock lock = lockForChange();
    if (!lock) {
        apply(lockRefused(lock, Intent::Change));
        return;
    }
    // The game goes: its saves are kept first. What that says gives way to the reset's outcome.
    if (!savesToo) keepSavesBeforeChange();
    // 1. Each target goes on its own: one that refuses does not keep the others. A file where
    //    the support folder belongs keeps the reset from claiming success.
    QStringList refusals;
    if (SupportFolderReset::fileInPlaceOfFolder())
        refusals << Texts::fileInPlaceOfFolder(Paths::support());
    for (const QString& target : SupportFolderReset::targets(savesToo)) {
        if (const auto refusal = SupportFolderReset::remove(target)) refusals << *refusal;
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
