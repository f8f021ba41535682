#include "net/LowSpeedLimit.h"

#include <QNetworkReply>

namespace {

// The window is checked as it slides, in this many steps.
constexpr qsizetype kTicksPerWindow = 12;

} // namespace

LowSpeedWatch::LowSpeedWatch(QNetworkReply* reply, LowSpeedLimit limit,
                             std::function<void()> tooSlow, QObject* parent)
    : QObject(parent), m_reply(reply), m_limit(limit), m_tooSlow(std::move(tooSlow)),
      m_ticksPerWindow(kTicksPerWindow) {
    if (m_limit.bytesPerSecond <= 0 || m_limit.window.count() <= 0) return;
    m_samples.push_back(0);
    m_timer.setInterval(std::max<qint64>(1, m_limit.window.count() / m_ticksPerWindow));
    connect(&m_timer, &QTimer::timeout, this, &LowSpeedWatch::sample);
    m_timer.start();
}

void LowSpeedWatch::sample() {
    if (!m_reply || m_reply->isFinished()) {
        m_timer.stop();
        return;
    }
    m_samples.push_back(m_total);
    // A full window lies between the oldest sample kept and this one.
    if (qsizetype(m_samples.size()) <= m_ticksPerWindow) return;
    const qint64 inWindow = m_total - m_samples.front();
    m_samples.pop_front();
    const double seconds = std::chrono::duration<double>(m_limit.window).count();
    if (double(inWindow) < double(m_limit.bytesPerSecond) * seconds) {
        m_timedOut = true;
        m_timer.stop();
        m_tooSlow();
    }
}
