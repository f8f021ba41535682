#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <optional>

// What one download's byte counts come to: the bar's fraction, the line under it ("4 MB of
// 16 MB · 2 MB/s") and the time left. The speed is the average since the last time it was
// computed, at most twice a second; the first one of a download covers everything since
// begin(). A value type: the owner feeds it reports and shows what it answers.
class ProgressMeter {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressMeter(Clock::time_point now = Clock::now())
        : m_lastTick(now), m_tickIsBegin(true) {}

    // A new download: nothing shown, the speed measured afresh from `now`.
    void begin(Clock::time_point now);
    // The download's progress is over: nothing shown, and its reports still on their way are
    // late ones (their run() is an older one).
    void end();
    // `expected` below 1: the size is not known.
    void report(qint64 written, qint64 expected, Clock::time_point now);

    std::optional<double> fraction() const;
    QString detailLine() const;
    // The speed in the detail line, none before the first one was computed.
    std::optional<double> bytesPerSecond() const { return m_rate; }
    // The rest of the download at the shown speed. None until a speed covers an interval that
    // began with a report: the first one also counts what a resumed download had already.
    std::optional<double> secondsLeft() const;
    // Changes at every begin() and end(), so a report can be told from a late one.
    quint64 run() const { return m_run; }

private:
    quint64 m_run = 0;
    bool m_reported = false; // a report since begin() or end(): something to show
    qint64 m_written = 0;
    qint64 m_expected = 0;
    Clock::time_point m_lastTick;
    qint64 m_lastBytes = 0;
    std::optional<double> m_rate;
    bool m_tickIsBegin = false;   // m_lastTick is begin()'s moment, not a report's
    bool m_rateFromBegin = false; // the speed's interval began there
};
