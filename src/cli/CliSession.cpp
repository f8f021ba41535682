#include "cli/CliSession.h"

#include "app/AppModel.h"
#include "app/Texts.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/SignalWatcher.h"
#include "cli/StatusReport.h"
#include "cli/TerminalProgress.h"
#include "cli/TerminalWording.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "platform/FilePicker.h"

#include <QEventLoop>
#include <QFileInfo>

namespace {

// Answers the open panel with the path given on the command line.
class GivenFile : public FilePicker {
public:
    explicit GivenFile(QString path) : m_path(std::move(path)) {}
    std::optional<QString> chooseFile(const Options&) override {
        return QFileInfo(m_path).absoluteFilePath();
    }

private:
    QString m_path;
};

StandardErrorTerminal standardError;

} // namespace

CliSession::CliSession(AppModel* model, CliOptions options, QObject* parent)
    : QObject(parent), m_model(model), m_options(std::move(options)) {
    if (!m_options.quiet && Console::errIsTerminal()) {
        m_progress = new TerminalProgress(&standardError, &TerminalProgress::Clock::now, this);
        m_progress->follow(model);
    }
    connect(model, &AppModel::stageChanged, this, [this] {
        if (m_model->stage() != AppModel::Stage::Idle) say(m_model->stageLabel());
    });
    connect(model, &AppModel::updateCheckFinished, this, [this] { m_checkDone = true; });
}

int CliSession::run() {
    using Command = CliOptions::Command;
    int code = Usage;
    switch (m_options.command) {
    case Command::Play:
        code = play();
        break;
    case Command::CheckUpdate:
        code = checkUpdate(false);
        break;
    case Command::Update:
        code = checkUpdate(true);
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
    case Command::Window:
        break;
    }
    return m_leaving ? Interrupted : code;
}

void CliSession::interrupt() {
    if (m_model->canCancel()) {
        m_model->cancelTask(); // ends the flow with its notice, unless it is past stopping
    } else if (m_model->stage() != AppModel::Stage::Starting) {
        // Playing, or waiting on something that cannot be cancelled: leave now.
        if (m_progress) m_progress->clear();
        m_leaving = true;
        emit leave();
    }
}

void CliSession::terminalResized() {
    if (m_progress) m_progress->resized();
}

int CliSession::play() {
    if (m_options.argument.isEmpty()) {
        m_model->start();
    } else {
        GivenFile picker(m_options.argument);
        m_model->setFilePicker(&picker);
        m_model->openROM();
        m_model->setFilePicker(nullptr);
    }
    if (m_model->offerExternal() && !answerOffer()) return Failure;
    untilIdle();
    return outcome();
}

bool CliSession::answerOffer() {
    const QString location = *m_model->offerExternal();
    m_model->setOfferExternal(std::nullopt);
    auto answer = m_options.offerAnswer;
    if (answer == CliOptions::OfferAnswer::Ask) {
        err(Texts::externalOfferTitle);
        err(Texts::externalOfferMessage(location));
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
    // An answer it does not know (an empty line too) is asked again, a few times at most, so a
    // typo costs one more line rather than the whole run.
    constexpr int kTries = 3;
    for (int tried = 0; tried < kTries; ++tried) {
        const auto reply = Console::ask(CliTexts::offerPrompt);
        if (SignalWatcher::signalled()) {
            m_leaving = true;
            break;
        }
        if (!reply) break; // end of input
        const QString answer = reply->toLower();
        if (answer.startsWith(u'u')) return CliOptions::OfferAnswer::UseExisting;
        if (answer.startsWith(u'd')) return CliOptions::OfferAnswer::Download;
        if (answer.startsWith(u'c')) break;
    }
    return CliOptions::OfferAnswer::Ask;
}

int CliSession::checkUpdate(bool install) {
    m_checkDone = false;
    m_model->checkForUpdate();
    waitFor([this] { return m_checkDone; });
    if (m_leaving) return Interrupted;
    if (const auto offer = m_model->updateOffer()) {
        m_model->setUpdateOffer(std::nullopt);
        if (!install) {
            say(Texts::updateOfferMessage(offer->tag, m_model->updateKeepsCurrentCopy()));
            return Success;
        }
        m_model->installUpdate(*offer);
        untilIdle();
    }
    return outcome();
}

int CliSession::addGame() {
    GivenFile picker(m_options.argument);
    m_model->setFilePicker(&picker);
    m_model->chooseExistingGameFile();
    m_model->setFilePicker(nullptr);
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
        err(CliTexts::resetQuestion);
        const auto reply = Console::ask(CliTexts::resetPrompt);
        if (SignalWatcher::signalled()) return Interrupted;
        if (!reply || !reply->toLower().startsWith(u'y')) {
            err(CliTexts::nothingDeleted);
            return Failure;
        }
    }
    m_model->reset();
    return outcome();
}

int CliSession::status() {
    m_model->recover();
    if (m_options.json) {
        out(StatusReport::json(*m_model));
        return Success;
    }
    out(CliTexts::statusSupport.arg(Paths::support()));
    const auto app = m_model->locateAres();
    if (app) {
        out(CliTexts::statusEmulator.arg(*app) +
            (m_model->usingExternalAres() ? CliTexts::statusOwnCopy : QString()));
    } else if (const auto existing = AresInstaller::externalApp()) {
        out(CliTexts::statusFoundExisting.arg(*existing));
    } else {
        out(CliTexts::statusNoEmulator);
    }
    if (const auto version = m_model->aresVersion()) out(CliTexts::statusVersion.arg(*version));
    const bool game = QFileInfo::exists(Paths::inSupport(Paths::gameFileName));
    out(CliTexts::statusGame.arg(game ? CliTexts::stored : CliTexts::notStored));
    out(CliTexts::statusFullscreen.arg(m_model->fullscreen() ? CliTexts::on : CliTexts::off));
    return Success;
}

void CliSession::waitFor(const std::function<bool()>& done) {
    if (done()) return;
    QEventLoop loop;
    const auto check = [&] {
        if (done()) loop.quit();
    };
    connect(m_model, &AppModel::stageChanged, &loop, check);
    connect(m_model, &AppModel::updateCheckFinished, &loop, check);
    connect(this, &CliSession::leave, &loop, &QEventLoop::quit);
    loop.exec();
}

void CliSession::untilIdle() {
    waitFor([this] { return m_model->stage() == AppModel::Stage::Idle; });
}

int CliSession::outcome() {
    if (m_progress) m_progress->clear();
    if (m_leaving) return Interrupted;
    if (const auto message = m_model->errorMessage()) {
        err(TerminalWording::of(*message));
        if (m_options.details && !m_model->errorDetails().isEmpty()) err(m_model->errorDetails());
        return Failure;
    }
    if (const auto notice = m_model->notice()) say(TerminalWording::of(*notice));
    // A signal that came when nothing could be stopped any more (an unpack, a start) did not
    // change what happened: the work's own outcome stands.
    return m_model->taskCancelled() ? Interrupted : Success;
}

void CliSession::out(const QString& line) {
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
