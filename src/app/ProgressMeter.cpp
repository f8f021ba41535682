/*
 * report() stores the latest counts and, once enough time has passed, a new speed; the readers
 * derive their answers from these on demand. begin() and end() hide the old counts just by
 * clearing m_reported, so a reader of them must check it first.
 */
#include "app/ProgressMeter.h"

#include "app/ByteFormat.h"

#include <algorithm>
#include <utility>

namespace {
const QString kSpeedLead = QStringLiteral(" \u00B7 ");
const QString kSpeedUnit = QStringLiteral("/s");
const QString kOf = QStringLiteral(" of ");
constexpr double kSpeedInterval = 0.5; // seconds
} // namespace

void ProgressMeter::begin(Clock::time_point now) {
    ++m_run;
    m_reported = false;
    m_lastTick = now;
    m_lastBytes = 0;
    m_rate.reset();
    m_tickIsBegin = true;
}

// The speed stays: a report that comes after the end without a new begin() shows it again.
void ProgressMeter::end() {
    ++m_run;
    m_reported = false;
}

void ProgressMeter::report(qint64 written, qint64 expected, Clock::time_point now) {
    m_reported = true;
    m_written = written;
    m_expected = expected;
    const double elapsed = std::chrono::duration<double>(now - m_lastTick).count();
    // An early report leaves the tick alone, so the next speed spans it too; this also keeps zero
    // out of the division.
    if (elapsed < kSpeedInterval) return;
    // A count that went back (counting restarted) reads as no progress, never as a negative
    // speed.
    m_rate = std::max(static_cast<double>(written - m_lastBytes) / elapsed, 0.0);
    m_lastTick = now;
    m_lastBytes = written;
    // A download resumed at 50 MB that reports 51 MB after one second reads as 51 MB/s, so
    // secondsLeft() waits for the next speed.
    m_rateFromBegin = std::exchange(m_tickIsBegin, false);
}

std::optional<double> ProgressMeter::fraction() const {
    if (!m_reported || m_expected < 1) return std::nullopt;
    // More bytes than announced still give 1.
    return std::min(static_cast<double>(m_written) / static_cast<double>(m_expected), 1.0);
}

QString ProgressMeter::detailLine() const {
    if (!m_reported) return QString();
    QString line = ByteFormat::file(m_written);
    if (m_expected >= 1) line += kOf + ByteFormat::file(m_expected);
    if (m_rate) line += kSpeedLead + ByteFormat::file(static_cast<qint64>(*m_rate)) + kSpeedUnit;
    return line;
}

std::optional<double> ProgressMeter::secondsLeft() const {
    if (!m_reported || m_expected < 1 || m_written >= m_expected) return std::nullopt;
    if (!m_rate || *m_rate <= 0 || m_rateFromBegin) return std::nullopt;
    return static_cast<double>(m_expected - m_written) / *m_rate;
}
