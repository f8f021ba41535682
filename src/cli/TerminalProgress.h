#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class AppModel;

// Where the progress line is drawn: standard error in the program, a recorder in tests.
class ProgressTerminal {
public:
    virtual ~ProgressTerminal() = default;
    virtual int width() const = 0; // in columns
    virtual bool dumb() const = 0; // takes no control sequences
    virtual void write(const QString& text) = 0;
};

// A one-line progress bar with percent, sizes, speed and time left. On a terminal it is
// redrawn in place at most ten times a second and never wider than the terminal; on a dumb
// terminal it is a plain line at most every five seconds.
class TerminalProgress : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    TerminalProgress(ProgressTerminal* terminal, Now now, QObject* parent = nullptr);
    // Draws the model's progress while it is downloading, with the time left at the speed its
    // progress meter shows.
    void follow(AppModel* model);
    // Draws this state, unless the last drawing is too recent.
    void show(std::optional<double> fraction, const QString& detail,
              std::optional<double> secondsLeft = std::nullopt);
    // Removes the bar so that the next line starts clean, and starts the next bar afresh.
    void clear();
    // The terminal changed its width: the bar is drawn again, cleanly, at the new one.
    void resized();

    // The line's text for `width` columns, without control sequences; a cut line ends in the
    // ellipsis of the character set (UTF-8 or not), which the terminal's writer uses too.
    static QString compose(std::optional<double> fraction, const QString& detail,
                           std::optional<double> secondsLeft, int width, bool withBar,
                           bool utf8 = true);
    static QString timeLeft(double seconds);

private:
    void schedule();
    // Removes the drawn line, which a terminal now `width` columns wide shows rewrapped.
    void erase(int width);

    ProgressTerminal* m_terminal;
    Now m_now;
    AppModel* m_model = nullptr;
    bool m_scheduled = false;
    bool m_shown = false;   // a line is on the terminal now
    int m_drawnColumns = 0; // how wide that line is
    int m_drawnWidth = 0;   // how wide the terminal was then
    struct State {
        std::optional<double> fraction;
        QString detail;
        std::optional<double> secondsLeft;
    };
    State m_latest; // the state last asked for
    std::optional<Clock::time_point> m_lastDraw;
};

// Standard error as a progress terminal.
class StandardErrorTerminal : public ProgressTerminal {
public:
    int width() const override;
    bool dumb() const override;
    void write(const QString& text) override;
};
