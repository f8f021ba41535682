// The main button: get the emulator, get and check the game, start the emulator.
#include "app/AppModel.h"

#include "app/Texts.h"
#include "errors/FriendlyError.h"
#include "game/GameDownloader.h"
#include "game/RomCheck.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "platform/FileIdentity.h"
#include "platform/FileRemoval.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace {

// ares keeps a game's saves beside the path it is given, named after the file: the stored game
// picked by hand from its own folder, under any path to that folder, plays with our saves.
bool isStoredGame(const QString& rom) {
    if (QFileInfo(rom).fileName() != Paths::gameFileName) return false;
    const auto folder = FileIdentity::of(QFileInfo(rom).absolutePath());
    return folder && folder == FileIdentity::of(Paths::support());
}

} // namespace

void AppModel::start(std::optional<QString> customROM, bool allowExternalOffer) {
    if (m_stage != Stage::Idle) return;
    clearMessages();
    SupportFolderLock lock = lockForChange(Intent::Play);
    if (!lock) return;
    startFlow(std::move(lock), std::move(customROM), allowExternalOffer);
}

void AppModel::startFlow(SupportFolderLock lock, std::optional<QString> customROM,
                         bool allowExternalOffer) {
    m_task = makeCancelHandle();
    m_taskCancelled = false;
    // The coroutine runs at once up to its first wait and sets the stage there, so a second
    // press before any wait is already refused.
    runFlow(std::move(lock), std::move(customROM), allowExternalOffer, m_task);
}

QCoro::Task<void> AppModel::runFlow(SupportFolderLock lock, std::optional<QString> customROM,
                                    bool allowExternalOffer, CancelHandle cancel) {
    // Held to the flow's end; once the emulator runs, kept until its run has been judged.
    SupportFolderLock held = std::move(lock);
    QString step = Texts::stepGettingAres;
    try {
        // 1. Emulator.
        std::optional<QString> app = locateAres();
        if (!app) {
            if (allowExternalOffer) {
                if (auto existing = AresInstaller::externalApp()) {
                    m_pendingROM = customROM;
                    setOfferExternal(*existing);
                    co_return;
                }
            }
            setStage(Stage::GettingAres);
            beginProgress();
            const AresRelease release = co_await AresInstaller::fetchLatest(cancel);
            app = co_await AresInstaller::install(release, progressCallback(), cancel);
            refreshState();
        }

        // 2. ROM.
        std::optional<QString> rom = customROM;
        if (!rom) {
            const QString stored = Paths::inSupport(Paths::gameFileName);
            if (QFileInfo::exists(stored)) {
                checkStoredGame(stored);
                rom = stored;
            } else {
                step = Texts::stepGettingGame;
                setStage(Stage::GettingGame);
                beginProgress();
                co_await downloadGame(cancel);
                if (const auto moved = keepSavesAfterNewGame())
                    setNotice(Texts::savesMoved(*moved));
                refreshState();
                rom = stored;
            }
        }

        // 3.-5. Start.
        step = Texts::stepStartingAres;
        if (!app || !rom) throw AppError(Texts::nothingToLaunch);
        setStage(Stage::Starting);
        endProgress();
        // Only a run of the copy in "Ares" may judge an update; any other copy leaves "Ares-old"
        // be. The run remembers which file it started, not where it lay.
        std::optional<FileIdentity> started = AresInstaller::programOf(*app);
        if (started != AresInstaller::installedProgram()) started.reset();
        const bool justUpdated = started && QFileInfo::exists(Paths::inSupport(Paths::aresOldName));
        keepSavesBeforeLaunch(!customROM || isStoredGame(*customROM));
        try {
            m_launcher.launch(*app, *rom, m_fullscreen, exitCallback(justUpdated, started));
        } catch (...) {
            if (justUpdated) failedStartAfterUpdate(std::current_exception());
            throw;
        }
        holdWhilePlaying(std::move(held));
        setStage(Stage::Playing);
    } catch (...) {
        failFlow(std::current_exception(), step);
    }
}

// A stored game that fails the strict check is deleted, so the next press downloads it again.
void AppModel::checkStoredGame(const QString& stored) {
    try {
        RomCheck::validate(stored, true);
    } catch (...) {
        const QString why = FriendlyError::describe(std::current_exception());
        keepSavesBeforeChange();
        const auto refusal = FileRemoval::removeAll(stored);
        refreshState();
        setGameDownloadFailed(true);
        // A file that stays would fail the same way on every press: say it must go by hand.
        if (refusal) throw AppError(Texts::damagedGameKept, refusal->description());
        throw AppError(Texts::damagedGame, why);
    }
}

QCoro::Task<void> AppModel::downloadGame(CancelHandle cancel) {
    std::exception_ptr failure;
    try {
        co_await GameDownloader::download(progressCallback(), cancel);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!FriendlyError::isCancel(failure)) setGameDownloadFailed(true);
        std::rethrow_exception(failure);
    }
}

// A new copy that cannot even start has failed at once, as one that quits at once has: the
// previous copy goes back. Throws the failure to show.
void AppModel::failedStartAfterUpdate(const std::exception_ptr& error) {
    if (!AresInstaller::rollback()) std::rethrow_exception(error);
    const AppError friendly = FriendlyError::make(error, Texts::stepStartingAres);
    throw AppError(friendly.message() + QStringLiteral("\n\n") + Texts::rolledBack,
                   friendly.details());
}

Launcher::ExitCallback AppModel::exitCallback(bool justUpdated,
                                              std::optional<FileIdentity> started) {
    QPointer<AppModel> model(this);
    return [model, justUpdated, started](const LaunchResult& result) {
        // Judged in a unit of work of its own; a model that is gone by then is left alone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [model, justUpdated, started, result] {
                if (model) model->didExit(result, justUpdated, started);
            },
            Qt::QueuedConnection);
    };
}

void AppModel::failFlow(const std::exception_ptr& error, const QString& step) {
    setStage(Stage::Idle);
    endProgress();
    m_taskCancelled = FriendlyError::isCancel(error);
    if (m_taskCancelled) {
        setNotice(Texts::flowCancelled);
    } else {
        AppError friendly = FriendlyError::make(error, step);
        QString message = friendly.message();
        if (step == Texts::stepStartingAres && !FriendlyError::isAppError(error))
            message += QStringLiteral("\n\n") + Texts::startBlockedHint;
        setErrorMessage(message);
        setErrorDetails(friendly.details());
    }
    refreshState();
}

void AppModel::showError(const std::exception_ptr& error, const QString& step) {
    const AppError friendly = FriendlyError::make(error, step);
    setErrorMessage(friendly.message());
    setErrorDetails(friendly.details());
}
