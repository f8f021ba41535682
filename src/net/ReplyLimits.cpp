#include "net/ReplyLimits.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace ReplyLimits {

namespace {

// Tests shorten the times through the environment; nothing else sets these variables.
std::chrono::milliseconds fromEnvironment(const char* name, std::chrono::milliseconds fallback) {
    bool ok = false;
    const qint64 ms = qEnvironmentVariable(name).toLongLong(&ok);
    return ok && ms > 0 ? std::chrono::milliseconds(ms) : fallback;
}

} // namespace

std::chrono::milliseconds errorBodyTime() {
    return fromEnvironment("CARTWHEEL_TEST_ERROR_BODY_MS", std::chrono::milliseconds(10'000));
}

std::chrono::milliseconds inMemoryTime() {
    return fromEnvironment("CARTWHEEL_TEST_IN_MEMORY_MS", std::chrono::milliseconds(120'000));
}

} // namespace ReplyLimits
