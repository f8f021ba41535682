#pragma once

#include <QTest>
#include <limits>

// How long a test waits for what it expects: until it happens. A machine under load only makes
// a test slower; CTest's time-out alone ends one that waits for something that never comes.
// (A quarter of the int range: Qt's QTRY macros double the figure for their last report.)
inline constexpr int kUntilDone = std::numeric_limits<int>::max() / 4;

// QTRY_VERIFY and QTRY_COMPARE give up after five seconds; these wait as long as it takes.
#define WAIT_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, kUntilDone)
#define WAIT_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, kUntilDone)
