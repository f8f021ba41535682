#pragma once

#include <QObject>
#include <exception>
#include <memory>

// Raised by a background task that notices it was cancelled before it started waiting on
// anything; operations that are waiting on the network fail with the platform's -999 instead.
class TaskCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The task was cancelled."; }
};

// The cancel handle of one background task. Whatever the task is waiting on connects to
// `cancelled` and aborts itself, so a cancel always reaches the awaited operation.
class CancelToken : public QObject {
    Q_OBJECT
public:
    bool isCancelled() const { return m_cancelled; }
    // Idempotent: the signal fires on the first call only.
    void cancel();
    void throwIfCancelled() const {
        if (m_cancelled) throw TaskCancelled();
    }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

using CancelHandle = std::shared_ptr<CancelToken>;
inline CancelHandle makeCancelHandle() {
    return std::make_shared<CancelToken>();
}
