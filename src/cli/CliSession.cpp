#include "cli/CliSession.h"

#include "app/AppModel.h"
#include "app/Texts.h"
#include "cli/Answers.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/SavesListing.h"
#include "cli/SignalWatcher.h"
#include "cli/StatusReport.h"
#include "cli/TerminalProgress.h"
#include "cli/TerminalWording.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "install/release/ReleaseTag.h"
#include "platform/OutsideText.h"
#include "saves/SaveBackup.h"
#include "saves/SaveFiles.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <exception>

namespace {

StandardErrorTerminal standardError;
// How many times a question is asked before an unknown answer counts as "no".
constexpr int kQuestionTries = 3;

} // namespace

CliSession::CliSession(AppModel* model, CliOptions options, QObject* parent)
    : QObject(parent), m_model(model), m_options(std::move(options)) {
    // Progress goes to standard error, so that stream is tested: with standard output piped the
    // progress still shows. Otherwise the pointer stays null, which is why its users test it.
    if (!m_options.quiet && Console::errIsTerminal()) {
        m_progress = new TerminalProgress(&standardError, &TerminalProgress::Clock::now, this);
        m_progress->follow(model);
    }
    // Signal to signal: the model's end of run and an interrupt both arrive as runWaitOver, so
    // play has one thing to wait for.
    connect(model, &AppModel::runEnded, this, &CliSession::runWaitOver);
    connect(model, &AppModel::stageChanged, this, [this] {
        if (m_model->stage() != AppModel::Stage::Idle) say(m_model->stageLabel());
    });
}

void CliSession::start() {
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    runToExit();
}

QCoro::Task<void> CliSession::runToExit() {
    int code = Failure;
    try {
        code = co_await run();
    } catch (...) {
        // Nothing awaits this task: a fault must end the process as loudly as it would have
        // outside a coroutine, not leave it waiting for ever.
        std::terminate();
    }
    // A command that does not suspend, such as status, gets here before start() has returned, so
    // the loop must be running already.
    QCoreApplication::exit(code);
}

QCoro::Task<int> CliSession::run() {
    using Command = CliOptions::Command;
    // What Window returns, as it has no work here.
    int code = Usage;
    switch (m_options.command) {
    case Command::Play:
        code = co_await play();
        break;
    case Command::CheckUpdate:
        code = co_await checkUpdate(false);
        break;
    case Command::Update:
        code = co_await checkUpdate(true);
        break;
    case Command::AddGame:
        code = addGame();
        break;
    case Command::UseAres:
        code = useAres();
        break;
    case Command::Reset:
        code = reset();
        break;
    case Command::Status:
        code = status();
        break;
    case Command::Saves:
        code = saves();
        break;
    case Command::Window:
        break;
    }
    // Leaving overrides the command's own code: Ctrl-C at the offer prompt makes play return 1,
    // and this turns it into 130.
    co_return m_leaving ? Interrupted : code;
}

void CliSession::interrupt() {
    if (m_model->canCancel()) {
        m_model->cancelTask(); // ends the flow with its notice, unless it is past stopping
    } else if (m_model->stage() != AppModel::Stage::Starting) {
        // Playing, or waiting on something that cannot be cancelled: leave now, whatever the
        // command still waits for.
        if (m_progress) m_progress->clear();
        m_leaving = true;
        // The emulator has a process group of its own, so the signal did not reach it.
        if (m_model->stage() == AppModel::Stage::Playing) err(CliTexts::aresStillRuns);
        if (m_awaitingRun)
            emit runWaitOver(); // the play ends with the interrupt's exit code
        else
            QCoreApplication::exit(Interrupted);
    }
}

void CliSession::terminalResized() {
    if (m_progress) m_progress->resized();
}

QCoro::Task<int> CliSession::play() {
    // Asked to use the copy already here, when the only one cannot play: nothing is downloaded.
    if (m_options.offerAnswer == CliOptions::OfferAnswer::UseExisting && !m_model->locateAres()) {
        const auto found = AresInstaller::searchExternal();
        if (!found.playable && found.withoutCore) {
            err(Texts::noNintendo64Core(*found.withoutCore));
            co_return Failure;
        }
    }
    const bool hadAres = m_model->locateAres().has_value();
    if (m_options.argument.isEmpty()) {
        m_model->start();
    } else {
        m_model->openROMFile(QFileInfo(m_options.argument).absoluteFilePath());
    }
    co_await m_model->finished();
    if (m_model->offerExternal()) {
        if (!answerOffer()) co_return Failure;
        co_await m_model->finished();
    }
    m_installedAres = !hadAres && !m_model->usingExternalAres() && m_model->locateAres();
    // The emulator's run is judged when it ends: a failure to run at all is reported too.
    if (m_model->stage() == AppModel::Stage::Playing) co_await untilRunEnds();
    co_return outcome();
}

QCoro::Task<void> CliSession::untilRunEnds() {
    // Up for just as long as the wait: interrupt() reads it to choose between ending the wait and
    // ending the event loop.
    m_awaitingRun = true;
    co_await qCoro(this, &CliSession::runWaitOver);
    m_awaitingRun = false;
}

bool CliSession::answerOffer() {
    // Needs a pending offer, which play() has tested. The location is copied out because the next
    // line clears the offer.
    const QString location = *m_model->offerExternal();
    m_model->setOfferExternal(std::nullopt);
    auto answer = m_options.offerAnswer;
    if (answer == CliOptions::OfferAnswer::Ask) {
        err(Texts::externalOfferTitle);
        err(Texts::externalOfferMessage(location));
        // Nobody can answer here, so the hint names the options that answer in advance, and play
        // fails.
        if (!Console::inIsTerminal()) {
            err(CliTexts::offerHint);
            m_model->dismissExternalOffer();
            return false;
        }
        answer = askOffer();
    }
    switch (answer) {
    case CliOptions::OfferAnswer::UseExisting:
        m_model->useExistingAres(location);
        break;
    case CliOptions::OfferAnswer::Download:
        m_model->downloadInsteadOfExternal();
        break;
    case CliOptions::OfferAnswer::Ask:
        // Cancelled: nothing was played.
        m_model->dismissExternalOffer();
        if (!m_leaving) err(Texts::flowCancelled);
        return false;
    }
    return true;
}

CliOptions::OfferAnswer CliSession::askOffer() {
    // An answer it does not know is asked again, a few times at most, so a typo costs one more
    // line rather than the whole run. Return alone is the window's default answer.
    for (int tried = 0; tried < kQuestionTries; ++tried) {
        if (tried > 0) err(CliTexts::offerAskAgain);
        const auto reply = Console::ask(CliTexts::offerPrompt);
        if (SignalWatcher::signalled()) {
            m_leaving = true;
            break;
        }
        if (!reply) break; // end of input
        switch (Answers::offer(*reply, Answers::Offer::UseExisting)) {
        case Answers::Offer::UseExisting:
            return CliOptions::OfferAnswer::UseExisting;
        case Answers::Offer::Download:
            return CliOptions::OfferAnswer::Download;
        case Answers::Offer::Cancel:
            return CliOptions::OfferAnswer::Ask;
        case Answers::Offer::Unknown:
            break;
        }
    }
    return CliOptions::OfferAnswer::Ask;
}

QCoro::Task<int> CliSession::checkUpdate(bool install) {
    m_model->checkForUpdate();
    co_await m_model->finished();
    if (const auto offer = m_model->updateOffer()) {
        // Decided with the offer; answering it (clearing it) forgets that.
        const bool keepsCurrentCopy = m_model->updateKeepsCurrentCopy();
        m_model->setUpdateOffer(std::nullopt);
        if (!install) {
            say(Texts::updateOfferMessage(offer->tag, keepsCurrentCopy));
            co_return Success;
        }
        m_model->installUpdate(*offer);
        co_await m_model->finished();
    }
    co_return outcome();
}

int CliSession::addGame() {
    m_model->addGameFile(QFileInfo(m_options.argument).absoluteFilePath());
    return outcome();
}

int CliSession::useAres() {
    m_model->adoptAres(m_options.argument);
    return outcome();
}

int CliSession::reset() {
    if (!m_options.yes) {
        if (!Console::inIsTerminal()) {
            err(CliTexts::resetNeedsYes);
            return Usage;
        }
        err(Texts::resetTitle);
        err(m_options.savesToo ? CliTexts::resetSavesTooMessage : CliTexts::resetQuestion);
        if (!confirmReset()) {
            if (SignalWatcher::signalled()) return Interrupted;
            err(CliTexts::nothingDeleted);
            return Failure;
        }
    }
    m_model->reset(m_options.savesToo);
    const bool savesKept =
        !m_options.savesToo && (!SaveFiles::liveNames().isEmpty() || !SaveBackup::list().isEmpty());
    return outcome(savesKept ? CliTexts::savesKept.arg(Paths::support()) : QString());
}

bool CliSession::confirmReset() {
    // Only "y" or "yes" deletes; Return is the prompt's "N". Anything else is asked again.
    for (int tried = 0; tried < kQuestionTries; ++tried) {
        if (tried > 0) err(CliTexts::resetAskAgain);
        const auto reply = Console::ask(CliTexts::resetPrompt);
        if (SignalWatcher::signalled() || !reply) return false;
        switch (Answers::yesNo(*reply, Answers::YesNo::No)) {
        case Answers::YesNo::Yes:
            return true;
        case Answers::YesNo::No:
            return false;
        case Answers::YesNo::Unknown:
            break;
        }
    }
    return false;
}

int CliSession::status() {
    m_model->recover();
    if (m_options.json) {
        out(StatusReport::json(*m_model));
        return Success;
    }
    // Paths and the version come from the disk: each stays on its own line.
    using OutsideText::oneLine;
    out(CliTexts::statusSupport.arg(oneLine(Paths::support())));
    const auto chosenWithoutCore = StatusReport::chosenWithoutCore();
    const auto app = m_model->locateAres();
    if (app) {
        out(CliTexts::statusEmulator.arg(oneLine(*app)) +
            (m_model->usingExternalAres() ? CliTexts::statusOwnCopy : QString()));
    } else if (const auto found = AresInstaller::searchExternal(); found.playable) {
        out(CliTexts::statusFoundExisting.arg(oneLine(*found.playable)));
    } else if (found.withoutCore && found.withoutCore != chosenWithoutCore) {
        out(CliTexts::statusFoundWithoutCore.arg(oneLine(*found.withoutCore)));
    } else {
        out(CliTexts::statusNoEmulator);
    }
    if (chosenWithoutCore) out(CliTexts::statusChosenWithoutCore.arg(oneLine(*chosenWithoutCore)));
    if (const auto version = m_model->aresVersion())
        out(CliTexts::statusVersion.arg(ReleaseTag::shown(*version)));
    const bool game = QFileInfo::exists(Paths::inSupport(Paths::gameFileName));
    out(CliTexts::statusGame.arg(game ? CliTexts::stored : CliTexts::notStored));
    out(StatusReport::savesLine(StatusReport::saves(*m_model)));
    out(CliTexts::statusFullscreen.arg(m_model->fullscreen() ? CliTexts::on : CliTexts::off));
    out(StatusReport::tokenLine(ApiAccess::current()));
    return Success;
}

int CliSession::saves() {
    if (m_options.restore) {
        m_model->restoreSaves(m_options.argument, m_options.otherGame);
        return outcome();
    }
    m_model->recover();
    for (const QString& line : SavesListing::lines(*m_model))
        out(line);
    if (!SaveBackup::list().isEmpty()) say(CliTexts::savesRestoreHint);
    return Success;
}

int CliSession::outcome(const QString& afterNotice) {
    if (m_progress) m_progress->clear();
    if (m_leaving) return Interrupted;
    if (const auto message = m_model->errorMessage()) {
        err(TerminalWording::of(*message));
        if (m_options.details && !m_model->errorDetails().isEmpty()) err(m_model->errorDetails());
        return Failure;
    }
    if (const auto notice = m_model->notice()) {
        // The window's notice says nothing changed; here a first play that got as far as
        // installing the emulator says so.
        const QString said = m_installedAres && *notice == Texts::flowCancelled
                                 ? CliTexts::cancelledAfterAresInstalled
                                 : *notice;
        say(TerminalWording::of(afterNotice.isEmpty() ? said : said + u' ' + afterNotice));
    }
    // A signal that came when nothing could be stopped any more (an unpack, a start) did not
    // change what happened: the work's own outcome stands.
    return m_model->taskCancelled() ? Interrupted : Success;
}

void CliSession::out(const QString& line) {
    // The progress line may share the terminal, so it is wiped first or the text would run into
    // it.
    if (m_progress) m_progress->clear();
    Console::out(line);
}

void CliSession::say(const QString& line) {
    if (!m_options.quiet) out(line);
}

void CliSession::err(const QString& line) {
    if (m_progress) m_progress->clear();
    Console::err(line);
}

#include "moc_CliSession.cpp"
