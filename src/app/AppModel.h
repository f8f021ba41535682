#pragma once

#include "app/CommandOutcome.h"
#include "app/ProgressMeter.h"
#include "app/SupportFolderLock.h"
#include "errors/Cancellation.h"
#include "install/release/AresRelease.h"
#include "launch/Launcher.h"
#include "net/Progress.h"
#include "platform/FileIdentity.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <chrono>
#include <exception>
#include <optional>

// The one controller: every piece of state the window shows, and every command it runs.
// Commands return at once; long work runs as a coroutine on the main thread's event loop.
class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY stageChanged)
    Q_PROPERTY(QString stageLabel READ stageLabel NOTIFY stageChanged)
    Q_PROPERTY(QVariant fraction READ fractionValue NOTIFY fractionChanged)
    Q_PROPERTY(QString detailLine READ detailLine NOTIFY detailLineChanged)
    Q_PROPERTY(QVariant errorMessage READ errorMessageValue NOTIFY errorMessageChanged)
    Q_PROPERTY(QString errorDetails READ errorDetails NOTIFY errorDetailsChanged)
    Q_PROPERTY(bool gameDownloadFailed READ gameDownloadFailed NOTIFY gameDownloadFailedChanged)
    Q_PROPERTY(QVariant notice READ noticeValue NOTIFY noticeChanged)
    Q_PROPERTY(QVariant offerExternal READ offerExternalValue WRITE setOfferExternalValue NOTIFY
                   offerExternalChanged)
    Q_PROPERTY(QVariant updateOffer READ updateOfferValue WRITE setUpdateOfferValue NOTIFY
                   updateOfferChanged)
    Q_PROPERTY(bool updateKeepsCurrentCopy READ updateKeepsCurrentCopy NOTIFY updateOfferChanged)
    Q_PROPERTY(bool confirmReset READ confirmReset WRITE setConfirmReset NOTIFY confirmResetChanged)
    Q_PROPERTY(bool setupDone READ setupDone NOTIFY setupDoneChanged)
    Q_PROPERTY(QVariant aresVersion READ aresVersionValue NOTIFY aresVersionChanged)
    Q_PROPERTY(bool usingExternalAres READ usingExternalAres NOTIFY usingExternalAresChanged)
    Q_PROPERTY(bool fullscreen READ fullscreen WRITE setFullscreen NOTIFY fullscreenChanged)

public:
    enum class Stage { Idle, GettingAres, GettingGame, Starting, Playing };
    Q_ENUM(Stage)

    using Clock = ProgressMeter::Clock;

    explicit AppModel(QObject* parent = nullptr);
    ~AppModel() override;

    // --- Observable fields ---
    Stage stage() const { return m_stage; }
    bool canCancel() const;
    QString stageLabel() const { return stageLabel(m_stage); }
    static QString stageLabel(Stage stage);
    std::optional<double> fraction() const { return m_meter.fraction(); }
    QString detailLine() const { return m_meter.detailLine(); }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    QString errorDetails() const { return m_errorDetails; }
    bool gameDownloadFailed() const { return m_gameDownloadFailed; }
    std::optional<QString> notice() const { return m_notice; }
    std::optional<QString> offerExternal() const { return m_offerExternal; }
    void setOfferExternal(std::optional<QString> location);
    std::optional<AresRelease> updateOffer() const { return m_updateOffer; }
    void setUpdateOffer(std::optional<AresRelease> release);
    // Whether installing the offered release would keep a copy of ours to fall back on; decided
    // when the offer is made, so every way of asking words it the same.
    bool updateKeepsCurrentCopy() const { return m_updateKeepsCurrentCopy; }
    bool confirmReset() const { return m_confirmReset; }
    void setConfirmReset(bool on);
    bool setupDone() const { return m_setupDone; }
    std::optional<QString> aresVersion() const { return m_aresVersion; }
    bool usingExternalAres() const { return m_usingExternalAres; }
    bool fullscreen() const { return m_fullscreen; }
    void setFullscreen(bool on);
    // The choice for this process only; the setting is left as it is.
    void useFullscreenForThisRun(bool on);

    // Not observable.
    std::optional<QString> pendingROM() const { return m_pendingROM; }
    const CancelHandle& task() const { return m_task; }
    // Whether the last play flow or update ended because it was cancelled; a cancel that came
    // too late to stop anything leaves this false.
    bool taskCancelled() const { return m_taskCancelled; }
    // For a caller that waits rather than watches: ends once the long command started last (a
    // play up to the emulator's start, an update check, an update) has shown its outcome; at
    // once when it has, or when none was started. runEnded() tells when a run has ended.
    QCoro::Task<void> finished();
    Launcher& launcher() { return m_launcher; }

    // --- Commands ---
    void start(std::optional<QString> customROM = std::nullopt, bool allowExternalOffer = true);
    Q_INVOKABLE void play() { start(); }
    Q_INVOKABLE void cancelTask();
    // Plays the ROM at `location`, the file the player picked or named.
    Q_INVOKABLE void openROMFile(const QString& location);
    // Stores a copy of the game file at `location`, one the player downloaded by hand.
    Q_INVOKABLE void addGameFile(const QString& location);
    Q_INVOKABLE void checkForUpdate();
    void installUpdate(AresRelease release);
    // The "Update" answer, with the release the question presented.
    Q_INVOKABLE void installUpdate(const QVariant& release);
    Q_INVOKABLE void useExistingAres(const QString& location);
    // Remembers the player's own emulator without playing; false, with the error shown, when
    // the launcher could not start it (then nothing is saved).
    bool adoptAres(const QString& location);
    Q_INVOKABLE void downloadInsteadOfExternal(); // "Download Ares" answer
    Q_INVOKABLE void dismissExternalOffer();      // "Cancel" answer
    Q_INVOKABLE void reset() { reset(false); }
    // `savesToo`: the saves beside the game and their backups go as well.
    void reset(bool savesToo);

    // --- The player's saves ---
    // Puts the moment `when` (a backup's name, or "latest": the stored game's newest) in place
    // beside the game, after making a moment of the saves there now; false, with the error
    // shown, when nothing was restored. A moment of another game is refused unless `otherGame`.
    bool restoreSaves(const QString& when, bool otherGame = false);

    // A ROM that a later launch handed to this window: played as openROMFile does, unless this
    // window plays or works already. Gives back the sentence of a refusal (shown here as the
    // notice, or the error of a play refused at once), for the later launch to report too.
    std::optional<QString> playHandedROM(const QString& location);

    // --- One process at a time on the support folder ---
    // What a command takes the lock for: a play is refused in its own words while Ares runs.
    enum class Intent { Change, Play };
    // Every command that changes the support folder or the settings takes the lock here first
    // and keeps it to its end; when another process holds it, or an emulator that Cartwheel
    // started still runs, the command ends with lockRefused() and touches nothing. Waits only,
    // and briefly, for a command that only looks.
    SupportFolderLock lockForChange();
    // The error of a lock that was not taken, in the words of the command's `intent`.
    static CommandOutcome lockRefused(const SupportFolderLock& lock, Intent intent);
    // The same lock without the error, for work that only happens when nobody else is busy.
    // Never waits.
    SupportFolderLock lockIfFree(SupportFolderLock::Hold hold = SupportFolderLock::Hold::Change);

    // --- Operations every command uses ---
    // Puts right what a killed process left in the support folder when no other process is at
    // work there, then refreshes the state. Commands that only look start with it; commands that
    // change the support folder get the same from lockForChange().
    void recover();
    // Also called by the window whenever it is activated, to show changes made elsewhere.
    Q_INVOKABLE void refreshState();
    // The window could not get the support folder shown: a notice says where it is.
    Q_INVOKABLE void supportFolderNotShown();
    std::optional<QString> locateAres() const;
    std::optional<QString> externalPreference() const;
    void clearMessages();
    void beginProgress() { beginProgress(Clock::now()); }
    void beginProgress(Clock::time_point now);

    // --- Progress ---
    const ProgressMeter& progressMeter() const { return m_meter; }
    ProgressCallback progressCallback();
    void progress(qint64 written, qint64 expected) { progress(written, expected, Clock::now()); }
    void progress(qint64 written, qint64 expected, Clock::time_point now);

    // --- Launch outcome ---
    // `started`: the program file the run started when it was the copy in "Ares" (none for any
    // other copy). Only a run of the copy that is still in "Ares" may roll back an update (with
    // `justUpdated`) or discard the copy it set aside.
    void didExit(const LaunchResult& result, bool justUpdated, std::optional<FileIdentity> started);
    // A run shorter than this failed at once, whatever its status (3 s; tests set their own).
    void setShortestNormalRun(double seconds) { m_shortestNormalRun = seconds; }
    // 3 s, or CARTWHEEL_SHORTEST_NORMAL_RUN for tests that drive a whole program.
    static double defaultShortestNormalRun();

signals:
    void stageChanged();
    void fractionChanged();
    void detailLineChanged();
    void errorMessageChanged();
    void errorDetailsChanged();
    void gameDownloadFailedChanged();
    void noticeChanged();
    void offerExternalChanged();
    void updateOfferChanged();
    void confirmResetChanged();
    void setupDoneChanged();
    void aresVersionChanged();
    void usingExternalAresChanged();
    void fullscreenChanged();
    // Fired when an untracked update check has set its outcome (used by scripts and tests).
    void updateCheckFinished();
    // Fired once an emulator run has been judged and its outcome shown.
    void runEnded();

private:
    // Long commands run as coroutines that end with their outcome; it is shown in one place.
    void startCommand(QCoro::Task<CommandOutcome> command);
    QCoro::Task<void> applyWhenDone(QCoro::Task<CommandOutcome> command);
    // The one way out of every command: sets the messages the outcome has and, when it is
    // tracked, the stage back (Playing when the emulator runs).
    void apply(const CommandOutcome& outcome);

    void startFlow(SupportFolderLock lock, std::optional<QString> customROM,
                   bool allowExternalOffer);
    QCoro::Task<CommandOutcome> playFlow(SupportFolderLock lock, std::optional<QString> customROM,
                                         bool allowExternalOffer, CancelHandle cancel);
    QCoro::Task<CommandOutcome> updateCheck();
    QCoro::Task<CommandOutcome> updateFlow(SupportFolderLock lock, AresRelease release,
                                           CancelHandle cancel);
    // Remembers the player's own emulator; what kept it from being stored, if anything.
    std::optional<CommandOutcome> storeExternalAres(const QString& location);
    // Deletes the stored game that failed its strict check for `why`; the error to end with.
    AppError removeDamagedGame(const QString& stored, const QString& why);
    // Throws what kept the emulator from starting. The emulator is recorded under `lock`
    // before it can run.
    void launch(const QString& app, const QString& rom, SupportFolderLock& lock);
    [[noreturn]] void failedStartAfterUpdate(const std::exception_ptr& error);
    Launcher::ExitCallback exitCallback(bool justUpdated, std::optional<FileIdentity> started);
    // The flow's lock, with the emulator recorded, is kept while the emulator it started
    // runs; the run's end takes it back (or the lock anew, when none was kept) to judge the
    // run.
    void holdWhilePlaying(SupportFolderLock lock);
    SupportFolderLock endPlayHold();
    // Backups of the stored game's saves. Each gives back the sentence to show, if any: a
    // backup that fails is a notice, never a refusal.
    bool savesKeptByAres() const;
    std::optional<QString> keepSavesBeforeChange();
    // Before the game file `next` is stored: the sentence to add to the command's notice.
    // Throws AppError when the saves must go over to another game and one is being written.
    std::optional<QString> keepSavesBeforeNewGame(const QString& next);
    // Throws AppError when saves of another game must be moved aside first and cannot be.
    std::optional<QString> keepSavesBeforeLaunch(bool storedGame);
    std::optional<QString> keepSavesAfterNewGame();
    std::optional<QString> keepSavesAfterRun();
    void endProgress();

    void setStage(Stage stage);
    void publishProgress(); // the meter's fraction and detail line, to the window
    void setErrorMessage(std::optional<QString> message);
    void setErrorDetails(const QString& details);
    void setGameDownloadFailed(bool failed);
    void setNotice(std::optional<QString> notice);
    void setSetupDone(bool done);
    void setAresVersion(std::optional<QString> version);
    void setUsingExternalAres(bool on);

    QVariant fractionValue() const;
    QVariant errorMessageValue() const;
    QVariant noticeValue() const;
    QVariant offerExternalValue() const;
    void setOfferExternalValue(const QVariant& value);
    QVariant updateOfferValue() const;
    void setUpdateOfferValue(const QVariant& value);
    QVariant aresVersionValue() const;

    Stage m_stage = Stage::Idle;
    std::optional<QString> m_errorMessage;
    QString m_errorDetails;
    bool m_gameDownloadFailed = false;
    std::optional<QString> m_notice;
    std::optional<QString> m_offerExternal;
    std::optional<AresRelease> m_updateOffer;
    bool m_updateKeepsCurrentCopy = false;
    bool m_confirmReset = false;
    bool m_setupDone = false;
    std::optional<QString> m_aresVersion;
    bool m_usingExternalAres = false;
    bool m_fullscreen = false;

    Launcher m_launcher;
    std::optional<SupportFolderLock> m_playHold;
    CancelHandle m_task;
    std::optional<QCoro::Task<void>> m_command; // the long command started last
    bool m_taskCancelled = false;
    bool m_playingStoredGame = false; // the run under way is of the stored game
    std::optional<double> m_shortestNormalRun;
    std::optional<QString> m_pendingROM;
    ProgressMeter m_meter;
};
