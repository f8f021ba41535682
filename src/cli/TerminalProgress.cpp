#include "cli/TerminalProgress.h"

#include "app/AppModel.h"
#include "cli/CliTexts.h"
#include "cli/TerminalText.h"

#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int kWidestBar = 24;
constexpr int kNarrowestBar = 10;
constexpr auto kTerminalInterval = std::chrono::milliseconds(100);
constexpr auto kDumbInterval = std::chrono::seconds(5);

const QString kSeparator = QStringLiteral(" \u00B7 ");
const QString kReturn = QStringLiteral("\r");
const QString kEraseLine = QStringLiteral("\033[K");
const QString kEraseBelow = QStringLiteral("\033[J");
const QString kUp = QStringLiteral("\033[%1A");

} // namespace

TerminalProgress::TerminalProgress(ProgressTerminal* terminal, Now now, QObject* parent)
    : QObject(parent), m_terminal(terminal), m_now(std::move(now)) {}

void TerminalProgress::follow(AppModel* model) {
    m_model = model;
    connect(model, &AppModel::fractionChanged, this, &TerminalProgress::schedule);
    connect(model, &AppModel::detailLineChanged, this, &TerminalProgress::schedule);
}

// One report changes the fraction and the detail line one after the other: draw once, after both.
void TerminalProgress::schedule() {
    if (m_scheduled) return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        if (m_model && m_model->canCancel())
            show(m_model->fraction(), TerminalText::clean(m_model->detailLine()),
                 m_model->progressMeter().secondsLeft());
    });
}

void TerminalProgress::show(std::optional<double> fraction, const QString& detail,
                            std::optional<double> secondsLeft) {
    m_latest = {fraction, detail, secondsLeft};
    const Clock::time_point now = m_now();
    const bool dumb = m_terminal->dumb();
    if (m_lastDraw && now - *m_lastDraw < (dumb ? Clock::duration(kDumbInterval)
                                                : Clock::duration(kTerminalInterval)))
        return;
    if (dumb) {
        if (!fraction && detail.isEmpty()) return; // nothing to tell yet
        m_terminal->write(compose(fraction, detail, secondsLeft, m_terminal->width(), false,
                                  TerminalText::utf8Locale()) +
                          u'\n');
    } else {
        // One column short of the width: a line that fills the last column wraps on some
        // terminals.
        // The width may have changed before its SIGWINCH arrives: what was drawn at the old one
        // goes first, however many rows the terminal has rewrapped it over.
        const int width = m_terminal->width();
        if (m_shown && width != m_drawnWidth) erase(width);
        const QString line =
            compose(fraction, detail, secondsLeft, width - 1, true, TerminalText::utf8Locale());
        m_terminal->write(kReturn + line + kEraseLine);
        m_shown = true;
        m_drawnColumns = static_cast<int>(line.size());
        m_drawnWidth = width;
    }
    m_lastDraw = now;
}

void TerminalProgress::clear() {
    m_lastDraw.reset();
    if (!m_shown) return;
    m_terminal->write(kReturn + kEraseLine);
    m_shown = false;
}

// A terminal that rewraps its lines when it gets narrower (tmux and most emulators do) splits
// the drawn line over several rows, with the cursor on the last: go up to its first row, erase
// from there, and draw it again at the new width.
void TerminalProgress::resized() {
    if (!m_shown || m_terminal->dumb()) return;
    erase(m_terminal->width());
    m_lastDraw.reset();
    show(m_latest.fraction, m_latest.detail, m_latest.secondsLeft);
}

void TerminalProgress::erase(int width) {
    width = std::max(1, width);
    const int rowsAbove = m_drawnColumns > 0 ? (m_drawnColumns - 1) / width : 0;
    m_terminal->write((rowsAbove > 0 ? kUp.arg(rowsAbove) : QString()) + kReturn + kEraseBelow);
    m_shown = false;
}

QString TerminalProgress::timeLeft(double seconds) {
    const long long whole = std::llround(seconds);
    if (whole < 60) return CliTexts::secondsLeft.arg(whole);
    if (whole < 3600) return CliTexts::minutesLeft.arg(whole / 60).arg(whole % 60);
    return CliTexts::hoursLeft.arg(whole / 3600).arg(whole % 3600 / 60);
}

QString TerminalProgress::compose(std::optional<double> fraction, const QString& detail,
                                  std::optional<double> secondsLeft, int width, bool withBar,
                                  bool utf8) {
    if (width <= 0) return QString();
    // The parts, most needed first, each with what leads it: percent, sizes, speed (the rest
    // of the detail line), time left. A narrow line drops whole parts from the end, down to
    // percent and sizes, before it cuts anything.
    QStringList parts;
    const auto add = [&](const QString& lead, const QString& part) {
        parts << (parts.isEmpty() ? QString() : lead) + part;
    };
    if (fraction) add(QString(), CliTexts::percent.arg(static_cast<int>(*fraction * 100)));
    const qsizetype speedAt = detail.indexOf(kSeparator);
    const QString sizes = speedAt < 0 ? detail : detail.left(speedAt);
    if (!sizes.isEmpty()) add(QStringLiteral(" "), sizes);
    const qsizetype kept = parts.size();
    if (speedAt >= 0) add(kSeparator, detail.mid(speedAt + kSeparator.size()));
    if (secondsLeft) add(kSeparator, timeLeft(*secondsLeft));
    const auto join = [&](qsizetype count) {
        return QStringList(parts.mid(0, count)).join(QString());
    };

    const QString text = join(parts.size());
    const int room = width - static_cast<int>(text.size()) - 3; // "[", "] "
    if (withBar && room >= kNarrowestBar) {
        const int barWidth = std::min(room, kWidestBar);
        QString bar;
        if (fraction) {
            const int filled = static_cast<int>(*fraction * barWidth);
            bar = QString(filled, u'#') + QString(barWidth - filled, u'.');
        } else {
            bar = QString(barWidth, u'~');
        }
        return u'[' + bar + QStringLiteral("] ") + text;
    }
    for (qsizetype count = parts.size(); count > kept; --count) {
        const QString fewer = join(count);
        if (fewer.size() <= width) return fewer;
    }
    const QString least = join(kept);
    if (least.size() <= width) return least;
    const QString ellipsis = TerminalText::ellipsis(utf8);
    return least.left(std::max<qsizetype>(0, width - ellipsis.size())) + ellipsis;
}

int StandardErrorTerminal::width() const {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        const int value = std::atoi(columns);
        if (value > 0) return value;
    }
    return 80;
}

bool StandardErrorTerminal::dumb() const {
    const char* term = std::getenv("TERM");
    return !term || !*term || qstrcmp(term, "dumb") == 0;
}

void StandardErrorTerminal::write(const QString& text) {
    std::fputs(TerminalText::forCharset(text).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

#include "moc_TerminalProgress.cpp"
