// The main button: get the emulator, get and check the game, start the emulator.
#include "app/AppModel.h"

#include "app/Texts.h"
#include "errors/FriendlyError.h"
#include "game/GameDownloader.h"
#include "game/RomCheck.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "install/disk/DiskSteps.h"
#include "platform/BirthRecord.h"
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

CommandOutcome playFailed(const std::exception_ptr& error, const QString& step, bool gameAtFault) {
    CommandOutcome outcome = CommandOutcome::failed(error, step, Texts::flowCancelled);
    // Our own errors say what to do; anything else that kept the emulator from starting gets
    // the hint how to find out why.
    if (outcome.error && step == Texts::stepStartingAres && !FriendlyError::isAppError(error))
        outcome.error =
            AppError(outcome.error->message() + QStringLiteral("\n\n") + Texts::startBlockedHint,
                     outcome.error->details());
    outcome.gameDownloadFailed = gameAtFault && !outcome.cancelled;
    return outcome;
}

// Why the stored game fails the strict check, if it does.
std::optional<QString> strictCheckFailure(const QString& stored) {
    try {
        RomCheck::validate(stored, true);
        return std::nullopt;
    } catch (...) {
        return FriendlyError::describe(std::current_exception());
    }
}

// A later sentence replaces an earlier one, as the notice shown does.
void replaceIf(std::optional<QString>& said, std::optional<QString> later) {
    if (later) said = std::move(later);
}

} // namespace

void AppModel::start(std::optional<QString> customROM, bool allowExternalOffer) {
    if (m_stage != Stage::Idle) return;
    clearMessages();
    SupportFolderLock lock = lockForChange();
    if (!lock) {
        apply(lockRefused(lock, Intent::Play));
        return;
    }
    startFlow(std::move(lock), std::move(customROM), allowExternalOffer);
}

void AppModel::startFlow(SupportFolderLock lock, std::optional<QString> customROM,
                         bool allowExternalOffer) {
    m_task = makeCancelHandle();
    // The flow runs at once up to its first wait and sets the stage there, so a second press
    // before any wait is already refused.
    startCommand(playFlow(std::move(lock), std::move(customROM), allowExternalOffer, m_task));
}

// `lock` is held to the flow's end (its outcome shown); once the emulator runs, it is kept
// until the run has been judged.
QCoro::Task<CommandOutcome> AppModel::playFlow(SupportFolderLock lock,
                                               std::optional<QString> customROM,
                                               bool allowExternalOffer, CancelHandle cancel) {
    QString step = Texts::stepGettingAres;
    bool gameAtFault = false;     // a failure now is the game's, and the window says so
    std::optional<QString> saves; // what keeping the saves said on the way
    try {
        // 1. Emulator: ours, the player's own, or one found here to ask about first.
        std::optional<QString> app = locateAres();
        if (!app && allowExternalOffer) {
            if (auto existing = AresInstaller::externalApp()) {
                m_pendingROM = customROM;
                co_return CommandOutcome{.offerExternal = *existing};
            }
        }
        if (!app) {
            setStage(Stage::GettingAres);
            beginProgress();
            const AresRelease release = co_await AresInstaller::fetchLatest(cancel);
            app = co_await AresInstaller::install(release, progressCallback(), cancel);
            refreshState();
        }

        // 2. Game: the player's, the stored one once it passes the strict check, or a download.
        std::optional<QString> rom = customROM;
        if (!rom) {
            rom = Paths::inSupport(Paths::gameFileName);
            gameAtFault = true;
            if (QFileInfo::exists(*rom)) {
                // One that fails the strict check goes, so the next press downloads it again.
                if (const auto why = strictCheckFailure(*rom)) {
                    saves = keepSavesBeforeChange();
                    throw removeDamagedGame(*rom, *why);
                }
            } else {
                step = Texts::stepGettingGame;
                setStage(Stage::GettingGame);
                beginProgress();
                co_await GameDownloader::download(progressCallback(), cancel);
                saves = keepSavesAfterNewGame();
                refreshState();
            }
            gameAtFault = false;
        }

        // 3. Start.
        step = Texts::stepStartingAres;
        if (!app || !rom) throw AppError(Texts::nothingToLaunch);
        setStage(Stage::Starting);
        endProgress();
        replaceIf(saves, keepSavesBeforeLaunch(!customROM || isStoredGame(*customROM)));
        launch(*app, *rom, lock);
        holdWhilePlaying(std::move(lock));
        co_return CommandOutcome{.playing = true}.after(saves);
    } catch (...) {
        co_return playFailed(std::current_exception(), step, gameAtFault).after(saves);
    }
}

void AppModel::launch(const QString& app, const QString& rom, SupportFolderLock& lock) {
    // Only a run of the copy in "Ares" may judge an update; any other copy leaves "Ares-old"
    // be. The run remembers which file it started, not where it lay.
    std::optional<FileIdentity> started = AresInstaller::programOf(app);
    if (started != AresInstaller::installedProgram()) started.reset();
    const bool justUpdated = started && QFileInfo::exists(Paths::inSupport(Paths::aresOldName));
    // The emulator records itself before it runs the program, so that it is guarded from its
    // first instant, whenever this process dies: the record outlives us, the lock does not.
    const BirthRecord record(SupportFolderLock::emulatorRecordPath());
    try {
        m_launcher.launch(app, rom, m_fullscreen, exitCallback(justUpdated, started),
                          lock ? &record : nullptr);
    } catch (...) {
        lock.emulatorEnded(); // it never ran
        if (justUpdated) failedStartAfterUpdate(std::current_exception());
        throw;
    }
    DiskSteps::passed(QStringLiteral("emulator started"));
    lock.holdWhilePlaying(m_launcher.lastProcessId());
    DiskSteps::passed(QStringLiteral("emulator held"));
}

AppError AppModel::removeDamagedGame(const QString& stored, const QString& why) {
    const auto refusal = FileRemoval::removeAll(stored);
    refreshState();
    // A file that stays would fail the same way on every press: say it must go by hand.
    if (refusal) return AppError(Texts::damagedGameKept, refusal->description());
    return AppError(Texts::damagedGame, why);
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
