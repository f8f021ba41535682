#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTest>
#include <functional>

// How long a test waits for what it expects before it fails. It is the slowest wait seen under
// the load test (scripts/test-under-load.sh) times a wide margin, so a busy machine only makes
// a test slower; a wait for something that never comes fails with its own message, long before
// CTest's time-out. The build sets the default (larger for the sanitized build);
// CARTWHEEL_TEST_PATIENCE=SECONDS sets it for a slower machine.
inline int patienceMs() {
    static const int ms = [] {
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("CARTWHEEL_TEST_PATIENCE", &ok);
        // At most a day: Qt's QTRY macros double the figure for their last report.
        return (ok && seconds > 0 ? qMin(seconds, 86400) : CARTWHEEL_TEST_PATIENCE_SECONDS) * 1000;
    }();
    return ms;
}

// The former name of the same bound.
inline const int kUntilDone = patienceMs();

// What a wait that ran out says, besides the check that failed.
inline QByteArray patienceSpent(const char* what) {
    return "gave up after " + QByteArray::number(patienceMs() / 1000) + " s waiting for " + what +
           " (CARTWHEEL_TEST_PATIENCE=SECONDS waits longer)";
}

namespace detail {
// With CARTWHEEL_TEST_WAIT_LOG=FILE, each wait appends "milliseconds<TAB>what" to FILE, so the
// load test can tell the slowest wait.
inline void logWait(qint64 ms, const char* what) {
    static const QString file = qEnvironmentVariable("CARTWHEEL_TEST_WAIT_LOG");
    if (file.isEmpty()) return;
    QFile log(file);
    if (log.open(QIODevice::Append | QIODevice::Unbuffered))
        log.write(QByteArray::number(ms) + '\t' + QTest::currentTestFunction() + '\t' + what +
                  '\n');
}
} // namespace detail

// Turns the event loop until `done` holds, at most for the patience; false, with a warning that
// names `what`, when it ran out.
inline bool waitUntil(const std::function<bool()>& done, const char* what) {
    QElapsedTimer clock;
    clock.start();
    const bool happened = QTest::qWaitFor(done, patienceMs());
    detail::logWait(clock.elapsed(), what);
    if (!happened) qWarning("%s", patienceSpent(what).constData());
    return happened;
}

// QTRY_VERIFY and QTRY_COMPARE give up after five seconds; these wait for the patience.
#define WAIT_VERIFY(expr)                                                                          \
    QVERIFY2(waitUntil([&] { return bool(expr); }, #expr), patienceSpent(#expr).constData())
#define WAIT_COMPARE(expr, expected)                                                               \
    do {                                                                                           \
        waitUntil([&] { return bool((expr) == (expected)); }, #expr " == " #expected);             \
        QCOMPARE(expr, expected);                                                                  \
    } while (false)
