// How long a command takes to start and finish, against a bare QCoreApplication program:
// `cartwheel status` and `cartwheel --version` (the shortest command) in a fresh home, and
// bench_bare_core, started in turn, round after round, each start timed from the spawn to the
// end of its process. Prints the medians and the ratios to the reference; the goal for
// `status` is <= 2.5.
// `status` runs once more with no emulator on PATH, where it has none to read through.
// Also the window's road up to where it needs a display, with no display: `cartwheel`, which
// becomes the window's program, against that program started directly (when it is beside
// `cartwheel`); the difference is what the hop costs the window's start. Likewise
// `cartwheel --version` against the command-line program `cartwheel-cli` started directly (when
// it is beside: the starter becomes it for any argument), what the starter costs a command.
//
// Usage: bench_status [rounds] [program]   (defaults: 40 and the `cartwheel` beside this one)
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <vector>

extern char** environ;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Contender {
    QString label;
    std::vector<std::string> argv;
    char** environment = nullptr;
    int exitCode = 0;
    std::vector<double> ms{};
};

std::vector<char*> pointersTo(std::vector<std::string>& entries) {
    std::vector<char*> pointers;
    for (std::string& entry : entries)
        pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Milliseconds from the spawn to the end, output thrown away; negative when it failed.
double timeOnce(const Contender& contender) {
    std::vector<char*> argv;
    for (const std::string& arg : contender.argv)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const double start = nowMs();
    pid_t pid = 0;
    const int failed =
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), contender.environment);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const double end = nowMs();
    return WIFEXITED(status) && WEXITSTATUS(status) == contender.exitCode ? end - start : -1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? args[1].toInt() : 40;
    const QString here = QCoreApplication::applicationDirPath();
    const QString program = args.size() > 2 ? args[2] : here + QStringLiteral("/cartwheel");
    const std::string cartwheel = QFile::encodeName(program).toStdString();

    // A home of its own: nothing installed, nothing remembered.
    QTemporaryDir home;
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0) continue;
        environment.push_back(entry);
    }
    environment.push_back("HOME=" + QFile::encodeName(home.path()).toStdString());
    std::vector<std::string> noDisplay;
    for (const std::string& entry : environment) {
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0) continue;
        noDisplay.push_back(entry);
    }
    // Without an emulator to find, status does not read one through (Debian's ares: 8 MB).
    std::vector<std::string> noEmulator;
    for (const std::string& entry : environment)
        noEmulator.push_back(entry.rfind("PATH=", 0) == 0 ? "PATH=/nonexistent" : entry);
    std::vector<char*> envp = pointersTo(environment);
    std::vector<char*> noEmulatorp = pointersTo(noEmulator);
    std::vector<char*> noDisplayp = pointersTo(noDisplay);

    const QString bare = here + QStringLiteral("/bench_bare_core");
    std::vector<Contender> contenders{
        {QStringLiteral("cartwheel status"), {cartwheel, "status"}, envp.data()},
        {QStringLiteral("cartwheel --version"), {cartwheel, "--version"}, envp.data()},
        {QStringLiteral("status, no emulator on PATH"), {cartwheel, "status"}, noEmulatorp.data()},
        {QStringLiteral("window, no display"), {cartwheel}, noDisplayp.data(), 1},
    };
    // The helpers started directly, each measured against its road through `cartwheel`.
    struct Hop {
        size_t through;
        size_t direct;
        QString what;
    };
    std::vector<Hop> hops;
    const QString cli = QFileInfo(program).path() + QStringLiteral("/cartwheel-cli");
    if (QFileInfo(cli).isExecutable()) {
        hops.push_back({1, contenders.size(), QStringLiteral("a command's hop through cartwheel")});
        contenders.push_back({QStringLiteral("cartwheel-cli --version"),
                              {QFile::encodeName(cli).toStdString(), "--version"},
                              envp.data()});
    }
    const QString window = QFileInfo(program).path() + QStringLiteral("/cartwheel-window");
    if (QFileInfo(window).isExecutable()) {
        hops.push_back(
            {3, contenders.size(), QStringLiteral("the window's hop through cartwheel")});
        contenders.push_back({QStringLiteral("cartwheel-window, no display"),
                              {QFile::encodeName(window).toStdString()},
                              noDisplayp.data(),
                              1});
    }
    // The reference comes last.
    contenders.push_back({QStringLiteral("bare QCoreApplication"),
                          {QFile::encodeName(bare).toStdString()},
                          envp.data()});

    // One unmeasured start each fills the page cache.
    for (const Contender& contender : contenders) {
        if (timeOnce(contender) < 0) {
            out << "cannot run " << contender.label << '\n';
            return 1;
        }
    }
    for (int round = 0; round < rounds; ++round) {
        for (Contender& contender : contenders) {
            const double ms = timeOnce(contender);
            if (ms < 0) {
                out << contender.label << " failed\n";
                return 1;
            }
            contender.ms.push_back(ms);
        }
    }

    const double reference = median(contenders.back().ms);
    out << rounds << " rounds, medians:\n";
    for (const Contender& contender : contenders) {
        const double m = median(contender.ms);
        out << "  " << contender.label.leftJustified(30) << QString::number(m, 'f', 2)
            << " ms  ratio " << QString::number(m / reference, 'f', 2) << '\n';
    }
    for (const Hop& hop : hops)
        out << hop.what << ": "
            << QString::number(
                   median(contenders[hop.through].ms) - median(contenders[hop.direct].ms), 'f', 2)
            << " ms\n";
    const double ratio = median(contenders.front().ms) / reference;
    out << (ratio <= 2.5 ? "goal met" : "goal missed")
        << ": status / bare = " << QString::number(ratio, 'f', 2) << " (goal <= 2.50)\n";
    return 0;
}
