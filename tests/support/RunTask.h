#pragma once

#include "Patience.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>

// The end of one coroutine run from a test: its value or its exception, or neither when the
// time-out passed first. QCoro::waitFor hangs on a task that throws, hence this.
template <typename T> struct TaskOutcome {
    bool finished = false;
    std::optional<T> value;
    std::exception_ptr error;

    // Rethrows the task's exception as type E, or returns nullopt when it ended otherwise.
    template <typename E> std::optional<E> errorAs() const {
        if (!error) return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
};

namespace detail {
// Shared state and a guarded loop: a task that outlives its time-out must not write into a
// finished test.
template <typename T>
QCoro::Task<void> awaitInto(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome,
                            QPointer<QEventLoop> loop) {
    try {
        outcome->value = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->finished = true;
    if (loop) loop->quit();
}
} // namespace detail

// Runs the event loop until the task ends (or `timeoutMs` passes, for a test that expects it
// not to).
template <typename T> TaskOutcome<T> runTask(QCoro::Task<T> task, int timeoutMs = patienceMs()) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    QEventLoop loop;
    auto waiter = detail::awaitInto(std::move(task), outcome, QPointer<QEventLoop>(&loop));
    if (!outcome->finished) {
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        if (timeoutMs == patienceMs()) detail::logWait(clock.elapsed(), "a task to finish");
        if (!outcome->finished && timeoutMs == patienceMs())
            qWarning("%s", patienceSpent("the task to finish").constData());
    }
    return *outcome;
}

namespace detail {
inline QCoro::Task<bool> completed(QCoro::Task<void> task) {
    co_await std::move(task);
    co_return true;
}
} // namespace detail

// The same for a task without a value: `finished` tells whether it ended.
inline TaskOutcome<bool> runTask(QCoro::Task<void> task, int timeoutMs = patienceMs()) {
    return runTask(detail::completed(std::move(task)), timeoutMs);
}
