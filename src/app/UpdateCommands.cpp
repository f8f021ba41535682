// Looking for and installing a newer emulator, and adopting one already on the machine.
#include "app/AppModel.h"

#include "app/Texts.h"
#include "errors/FriendlyError.h"
#include "install/AresInstaller.h"
#include "platform/Settings.h"

#include <QFileInfo>

void AppModel::checkForUpdate() {
    if (m_stage != Stage::Idle) return;
    if (m_usingExternalAres) {
        setNotice(Texts::ownCopy);
        emit updateCheckFinished();
        return;
    }
    clearMessages();
    // Untracked: nothing cancels it and the stage stays idle while it waits.
    runUpdateCheck();
}

QCoro::Task<void> AppModel::runUpdateCheck() {
    std::optional<AresRelease> release;
    try {
        release = co_await AresInstaller::fetchLatest(makeCancelHandle());
    } catch (...) {
        showError(std::current_exception(), Texts::stepCheckingUpdate);
    }
    if (release) {
        const auto installed = AresInstaller::installedVersion();
        if (installed && *installed == release->tag)
            setNotice(Texts::newestVersion(*installed));
        else
            setUpdateOffer(*release);
    }
    emit updateCheckFinished();
}

void AppModel::installUpdate(AresRelease release) {
    if (m_stage != Stage::Idle) return;
    clearMessages();
    SupportFolderLock lock = lockForChange();
    if (!lock) return;
    m_task = makeCancelHandle();
    runInstallUpdate(std::move(lock), std::move(release), m_task);
}

void AppModel::installUpdate(const QVariant& release) {
    if (release.canConvert<AresRelease>()) installUpdate(release.value<AresRelease>());
}

QCoro::Task<void> AppModel::runInstallUpdate(SupportFolderLock lock, AresRelease release,
                                             CancelHandle cancel) {
    const SupportFolderLock held = std::move(lock);
    setStage(Stage::GettingAres);
    beginProgress();
    try {
        co_await AresInstaller::install(release, progressCallback(), cancel);
        setNotice(Texts::updateInstalled(release.tag));
    } catch (...) {
        const auto error = std::current_exception();
        if (FriendlyError::isCancel(error))
            setNotice(Texts::updateCancelled);
        else
            showError(error, Texts::stepUpdatingAres);
    }
    setStage(Stage::Idle);
    endProgress();
    refreshState();
}

void AppModel::adoptAres(const QString& location) {
    const SupportFolderLock lock = lockForChange();
    if (!lock) return;
    storeExternalAres(location);
}

void AppModel::storeExternalAres(const QString& location) {
    Settings::setExternalAresPath(QFileInfo(location).absoluteFilePath());
    refreshState();
}

void AppModel::useExistingAres(const QString& location) {
    // Only an idle model asks the question; busy, it would play nothing with the new choice.
    if (m_stage != Stage::Idle) return;
    SupportFolderLock lock = lockForChange();
    if (!lock) return;
    storeExternalAres(location);
    auto rom = std::exchange(m_pendingROM, std::nullopt);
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
