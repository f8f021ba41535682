#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>

class QNetworkReply;

// A transfer slower than `bytesPerSecond`, averaged over `window`, counts as timed out: an
// inactivity time-out alone never fires for a server that drips a byte now and then.
struct LowSpeedLimit {
    qint64 bytesPerSecond = 1024;
    std::chrono::milliseconds window{60'000};
};

// Watches one reply's body and calls `tooSlow` once when it falls under its limit.
class LowSpeedWatch : public QObject {
public:
    LowSpeedWatch(QNetworkReply* reply, LowSpeedLimit limit, std::function<void()> tooSlow,
                  QObject* parent = nullptr);
    // Bytes of the body received so far; the caller reports them as they arrive.
    void received(qint64 total) { m_total = total; }
    bool timedOut() const { return m_timedOut; }

private:
    void sample();

    QPointer<QNetworkReply> m_reply;
    LowSpeedLimit m_limit;
    std::function<void()> m_tooSlow;
    QTimer m_timer;
    std::deque<qint64> m_samples; // totals at each tick, oldest first
    qsizetype m_ticksPerWindow;
    qint64 m_total = 0;
    bool m_timedOut = false;
};
