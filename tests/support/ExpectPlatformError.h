#pragma once

#include "RunTask.h"
#include "platform/PlatformError.h"

#include <QTest>
#include <optional>
#include <source_location>

// Checks that a task ended with a PlatformError of `domain` and `code`, reporting a mismatch at
// the caller's line, and gives the error back for further checks; nullopt once the test has
// failed.
template <typename T>
std::optional<PlatformError>
expectPlatformError(const TaskOutcome<T>& outcome, const QString& domain, qint64 code,
                    const std::source_location& at = std::source_location::current()) {
    const char* file = at.file_name();
    const int line = int(at.line());
    if (!QTest::qVerify(outcome.finished, "outcome.finished", "the task did not end", file, line))
        return std::nullopt;
    auto error = outcome.template errorAs<PlatformError>();
    if (!QTest::qVerify(error.has_value(), "error", "expected a PlatformError", file, line) ||
        !QTest::qCompare(error->domain(), domain, "error->domain()", "domain", file, line) ||
        !QTest::qCompare(error->code(), code, "error->code()", "code", file, line))
        return std::nullopt;
    return error;
}
