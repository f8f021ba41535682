#include "launch/LaunchResult.h"

#include <array>
#include <csignal>

namespace {

// What a shell adds to a signal's number in the status it passes on.
constexpr int kSignalStatusBase = 128;

constexpr std::array kCrashSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP};

bool isCrashSignal(int signal) {
    for (int crash : kCrashSignals)
        if (signal == crash) return true;
    return false;
}

} // namespace

bool LaunchResult::crashed() const {
    if (signalled) return isCrashSignal(status);
    return status > kSignalStatusBase && isCrashSignal(status - kSignalStatusBase);
}
