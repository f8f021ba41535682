#include "cli/SignalWatcher.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Written by the handler, read by the notifier: the only async-signal-safe way to wake Qt.
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_signalled = 0;
constexpr char kStop = 1;
constexpr char kResize = 2;

void onSignal(int signal) {
    const char byte = signal == SIGWINCH ? kResize : kStop;
    if (byte == kStop) g_signalled = 1;
    [[maybe_unused]] auto written = ::write(g_pipe[1], &byte, 1);
}
} // namespace

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0) return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(g_pipe[0], &byte, 1) != 1) return;
        if (byte == kResize)
            emit resized();
        else
            emit interrupted();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a prompt blocked in read() must wake up and give up.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal (or kill -HUP) ends the command the same way.
    sigaction(SIGHUP, &action, nullptr);
    // After a hang-up our output may go to a closed pipe: that write fails, it must not end
    // the process before the clean-up.
    std::signal(SIGPIPE, SIG_IGN);
    // A resize must not end a prompt's wait: that read goes on.
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
}

bool SignalWatcher::signalled() {
    return g_signalled != 0;
}

SignalWatcher::~SignalWatcher() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGWINCH, SIG_DFL);
}

#include "moc_SignalWatcher.cpp"
