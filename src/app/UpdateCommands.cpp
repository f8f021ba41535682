// Looking for and installing a newer emulator, and adopting one already on the machine.
#include "app/AppModel.h"

#include "app/Texts.h"
#include "errors/FriendlyError.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "install/PlatformProfile.h"
#include "platform/Settings.h"

#include <QFileInfo>

void AppModel::checkForUpdate() {
    if (m_stage != Stage::Idle) return;
    recover();
    if (m_usingExternalAres) {
        apply(CommandOutcome{.notice = Texts::ownCopy, .form = CommandOutcome::Form::UpdateCheck});
        return;
    }
    clearMessages();
    // Untracked: nothing cancels it and the stage stays idle while it waits.
    startCommand(updateCheck());
}

QCoro::Task<CommandOutcome> AppModel::updateCheck() {
    CommandOutcome outcome{.form = CommandOutcome::Form::UpdateCheck};
    try {
        const AresRelease release = co_await AresInstaller::fetchLatest(makeCancelHandle());
        const auto installed = AresInstaller::installedVersion();
        if (installed && *installed == release.tag)
            outcome.notice = Texts::newestVersion(*installed);
        else
            outcome.updateOffer = release;
    } catch (...) {
        outcome.error = FriendlyError::make(std::current_exception(), Texts::stepCheckingUpdate);
    }
    co_return outcome;
}

void AppModel::installUpdate(AresRelease release) {
    if (m_stage != Stage::Idle) return;
    clearMessages();
    SupportFolderLock lock = lockForChange();
    if (!lock) {
        apply(lockRefused(lock, Intent::Change));
        return;
    }
    m_task = makeCancelHandle();
    startCommand(updateFlow(std::move(lock), std::move(release), m_task));
}

void AppModel::installUpdate(const QVariant& release) {
    if (release.canConvert<AresRelease>()) installUpdate(release.value<AresRelease>());
}

// `lock` is held to the update's end, its outcome shown.
QCoro::Task<CommandOutcome> AppModel::updateFlow([[maybe_unused]] SupportFolderLock lock,
                                                 AresRelease release, CancelHandle cancel) {
    setStage(Stage::GettingAres);
    beginProgress();
    try {
        co_await AresInstaller::install(release, progressCallback(), cancel);
        const bool oldCopyKept = QFileInfo::exists(Paths::inSupport(Paths::aresOldName));
        co_return CommandOutcome{.notice = Texts::updateInstalled(release.tag, oldCopyKept)};
    } catch (...) {
        co_return CommandOutcome::failed(std::current_exception(), Texts::stepUpdatingAres,
                                         Texts::updateCancelled);
    }
}

bool AppModel::adoptAres(const QString& location) {
    const SupportFolderLock lock = lockForChange();
    if (!lock) {
        apply(lockRefused(lock, Intent::Change));
        return false;
    }
    if (auto refused = storeExternalAres(location)) {
        clearMessages();
        apply(*refused);
        return false;
    }
    clearMessages();
    apply(CommandOutcome::told(Texts::willUse(QFileInfo(location).absoluteFilePath())));
    return true;
}

std::optional<CommandOutcome> AppModel::storeExternalAres(const QString& location) {
    const QString path = QFileInfo(location).absoluteFilePath();
    // A path the launcher cannot start, or an emulator that cannot play the game, would hide a
    // working copy of our own on every press.
    try {
        const PlatformProfile& profile = PlatformProfile::current();
        Launcher::requireStartable(path, profile.startsPlainPrograms, profile.programCheck);
        if (!AresInstaller::hasNintendo64Core(path))
            throw AppError(Texts::noNintendo64Core(path),
                           Texts::noCoreTypeNames(*profile.programIn(path)));
    } catch (...) {
        return CommandOutcome::failed(std::current_exception(), Texts::stepStartingAres)
            .untracked();
    }
    if (const auto refusal = Settings::setExternalAresPath(path))
        return CommandOutcome::refused(AppError(Texts::settingsNotSaved, *refusal));
    refreshState();
    return std::nullopt;
}

void AppModel::useExistingAres(const QString& location) {
    // Only an idle model asks the question; busy, it would play nothing with the new choice.
    if (m_stage != Stage::Idle) return;
    SupportFolderLock lock = lockForChange();
    if (!lock) {
        apply(lockRefused(lock, Intent::Play));
        return;
    }
    auto rom = std::exchange(m_pendingROM, std::nullopt);
    if (auto refused = storeExternalAres(location)) {
        clearMessages();
        apply(*refused);
        return;
    }
    // The lock goes on to the flow, so no other process comes between the choice and the play.
    clearMessages();
    startFlow(std::move(lock), std::move(rom), false);
}

void AppModel::downloadInsteadOfExternal() {
    auto rom = std::exchange(m_pendingROM, std::nullopt);
    start(std::move(rom), false);
}

void AppModel::dismissExternalOffer() {
    m_pendingROM.reset();
}
