// Creation, the observable fields and the small operations every command uses.
#include "app/AppModel.h"

#include "app/CommandOutcome.h"
#include "app/Texts.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "install/PlatformProfile.h"
#include "install/disk/Recovery.h"
#include "platform/OutsideText.h"
#include "platform/Settings.h"

#include <QFileInfo>

// Holds the state the window shows and turns the results of commands into changes of that state. A
// long command runs as a coroutine whose CommandOutcome ends in apply, which fills the message and
// offer fields and, for a tracked command, returns the stage to Idle or Playing. Setters store
// first and then signal, so a directly connected slot reads the new value. What is installed is
// not tracked step by step: refreshState works it out again from the disk and the settings, here
// and after each tracked command.
AppModel::AppModel(QObject* parent)
    : QObject(parent), m_launcher(PlatformProfile::current().startsPlainPrograms) {
    // Stored directly: the setting is not written back at start.
    m_fullscreen = Settings::fullscreen();
    refreshState();
}

// The model does not cancel a running task or stop a running emulator when it goes.
AppModel::~AppModel() = default;

// Starting and Playing are not cancellable. cancelTask does not consult this; it goes by whether a
// task is set.
bool AppModel::canCancel() const {
    return m_stage == Stage::GettingAres || m_stage == Stage::GettingGame;
}

QString AppModel::stageLabel(Stage stage) {
    switch (stage) {
    case Stage::Idle:
        return {};
    case Stage::GettingAres:
        return Texts::stepGettingAres;
    case Stage::GettingGame:
        return Texts::stepGettingGame;
    case Stage::Starting:
        return Texts::stageStarting;
    case Stage::Playing:
        return Texts::stagePlaying;
    }
    return {};
}

void AppModel::supportFolderNotShown() {
    apply(
        CommandOutcome::told(Texts::supportFolderNotShown(OutsideText::oneLine(Paths::support()))));
}

// Setup counts as done only with both an emulator, external or installed, and the game file in the
// support folder.
void AppModel::refreshState() {
    const bool haveAres = locateAres().has_value();
    const bool haveGame = QFileInfo::exists(Paths::inSupport(Paths::gameFileName));
    setSetupDone(haveAres && haveGame);
    setUsingExternalAres(externalPreference().has_value());
    // Reads the flag set just above, so the order matters: swapped, the version would follow the
    // previous choice. An external emulator shows no version.
    setAresVersion(m_usingExternalAres ? std::nullopt : AresInstaller::installedVersion());
}

std::optional<QString> AppModel::externalPreference() const {
    const auto path = Settings::externalAresPath();
    // A build without the Nintendo 64 core is set aside like a vanished path: the setting stays.
    if (!path || !QFileInfo::exists(*path) || !AresInstaller::hasNintendo64Core(*path))
        return std::nullopt;
    return path;
}

// A usable external emulator wins over the installed one; when it is set aside, the installed one
// takes over without any setting changing.
std::optional<QString> AppModel::locateAres() const {
    if (auto own = externalPreference()) return own;
    return AresInstaller::installedApp();
}

void AppModel::clearMessages() {
    setErrorMessage(std::nullopt);
    setErrorDetails(QString());
    setGameDownloadFailed(false);
    setNotice(std::nullopt);
}

void AppModel::beginProgress(Clock::time_point now) {
    m_meter.begin(now);
    publishProgress();
}

void AppModel::endProgress() {
    m_meter.end();
    publishProgress();
}

void AppModel::setFullscreen(bool on) {
    m_fullscreen = on;
    emit fullscreenChanged();
    // Every assignment writes the setting, also one that keeps the value. One that cannot be
    // written still holds for this run.
    if (Settings::setFullscreen(m_fullscreen)) apply(CommandOutcome::told(Texts::settingsNotSaved));
}

// Not written to the settings, so the next start reads the stored choice again.
void AppModel::useFullscreenForThisRun(bool on) {
    m_fullscreen = on;
    emit fullscreenChanged();
}

// Only asks the task to stop. The stage and progress stay as they are until the command's outcome
// reaches apply.
void AppModel::cancelTask() {
    if (m_task) m_task->cancel();
}

// --- Long commands: each ends with an outcome, shown here ---

void AppModel::startCommand(QCoro::Task<CommandOutcome> command) {
    // QCoro tasks start at once, so a command that never suspends has already been applied when
    // this returns.
    m_command.emplace(applyWhenDone(std::move(command)));
}

// Takes the command by value, so the coroutine's frame keeps it alive while suspended.
QCoro::Task<void> AppModel::applyWhenDone(QCoro::Task<CommandOutcome> command) {
    apply(co_await std::move(command));
}

// The task is moved out and the member emptied before waiting, so a command started meanwhile has
// a free place. A second caller then returns at once, even if the first is still waiting.
QCoro::Task<void> AppModel::finished() {
    if (!m_command) co_return;
    QCoro::Task<void> command = std::move(*m_command);
    m_command.reset();
    co_await std::move(command);
}

void AppModel::apply(const CommandOutcome& outcome) {
    // Only ever raises the flag; clearMessages lowers it.
    if (outcome.gameDownloadFailed) setGameDownloadFailed(true);
    if (outcome.notice) setNotice(*outcome.notice);
    if (outcome.error) {
        setErrorMessage(outcome.error->message());
        setErrorDetails(outcome.error->details());
    }
    if (outcome.offerExternal) setOfferExternal(*outcome.offerExternal);
    if (outcome.updateOffer) setUpdateOffer(*outcome.updateOffer);
    // Only Tracked goes on to the stage and progress below. An untracked message shown during
    // Playing therefore leaves the stage at Playing instead of dropping it to Idle.
    switch (outcome.form) {
    case CommandOutcome::Form::Tracked:
        break;
    case CommandOutcome::Form::Untracked:
        return;
    case CommandOutcome::Form::UpdateCheck:
        emit updateCheckFinished();
        return;
    }
    // Set before the stage, so whoever reacts to stageChanged already sees whether the task was
    // cancelled.
    m_taskCancelled = outcome.cancelled;
    setStage(outcome.playing ? Stage::Playing : Stage::Idle);
    endProgress();
    refreshState();
}

// --- Field setters: each assignment notifies the window ---

void AppModel::setStage(Stage stage) {
    m_stage = stage;
    emit stageChanged();
}
void AppModel::publishProgress() {
    emit fractionChanged();
    emit detailLineChanged();
}
void AppModel::setErrorMessage(std::optional<QString> message) {
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
}
void AppModel::setErrorDetails(const QString& details) {
    m_errorDetails = details;
    emit errorDetailsChanged();
}
void AppModel::setGameDownloadFailed(bool failed) {
    m_gameDownloadFailed = failed;
    emit gameDownloadFailedChanged();
}
void AppModel::setNotice(std::optional<QString> notice) {
    m_notice = std::move(notice);
    emit noticeChanged();
}
void AppModel::setOfferExternal(std::optional<QString> location) {
    m_offerExternal = std::move(location);
    emit offerExternalChanged();
}
void AppModel::setUpdateOffer(std::optional<AresRelease> release) {
    // The install keeps the copy in "Ares" as "Ares-old": worth saying when that copy can run.
    const auto installed = release ? AresInstaller::installedApp() : std::nullopt;
    // Worked out before updateOfferChanged, so a listener reads the flag and the offer as a pair.
    // Clearing the offer makes it false.
    m_updateKeepsCurrentCopy =
        installed && PlatformProfile::current().programIn(*installed).has_value();
    m_updateOffer = std::move(release);
    emit updateOfferChanged();
}
void AppModel::setConfirmReset(bool on) {
    m_confirmReset = on;
    emit confirmResetChanged();
}
void AppModel::setSetupDone(bool done) {
    m_setupDone = done;
    emit setupDoneChanged();
}
void AppModel::setAresVersion(std::optional<QString> version) {
    m_aresVersion = std::move(version);
    emit aresVersionChanged();
}
void AppModel::setUsingExternalAres(bool on) {
    m_usingExternalAres = on;
    emit usingExternalAresChanged();
}

// --- The same fields as QML sees them: none is undefined ---

namespace {
// An empty optional becomes an invalid QVariant, while one holding an empty string stays valid, so
// the two remain distinct.
template <typename T> QVariant toVariant(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}
} // namespace

QVariant AppModel::fractionValue() const {
    return toVariant(fraction());
}
QVariant AppModel::errorMessageValue() const {
    return toVariant(m_errorMessage);
}
QVariant AppModel::noticeValue() const {
    return toVariant(m_notice);
}
QVariant AppModel::offerExternalValue() const {
    return toVariant(m_offerExternal);
}
QVariant AppModel::updateOfferValue() const {
    return toVariant(m_updateOffer);
}
QVariant AppModel::aresVersionValue() const {
    return toVariant(m_aresVersion);
}

void AppModel::setOfferExternalValue(const QVariant& value) {
    setOfferExternal(value.isValid() && !value.isNull() ? std::optional(value.toString())
                                                        : std::nullopt);
}

// A value of any other type, an invalid one included, clears the offer.
void AppModel::setUpdateOfferValue(const QVariant& value) {
    setUpdateOffer(value.canConvert<AresRelease>() ? std::optional(value.value<AresRelease>())
                                                   : std::nullopt);
}

#include "moc_AppModel.cpp"
