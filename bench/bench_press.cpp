// Warm press: with the emulator and the game in place, the time from the play command to the
// emulator's process running, against starting the same program directly with QProcess.
// The stand-in emulator (bench_mark) notes when it started. Median of alternating runs.
// Usage: bench_press [runs]

#include "app/AppModel.h"
#include "install/Paths.h"
#include "support/RomFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// bench_mark reads this same clock, which all processes on the machine share, so its stamp can be
// compared with one taken here. 5 s and 250 ns become 5000000250.
qint64 nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Waits until the stand-in has written its start time (and `done` holds), then returns it.
qint64 waitForMark(const QString& mark, const std::function<bool()>& done) {
    // The wait runs an event loop rather than blocking, so the model's and QProcess's own events
    // are handled meanwhile.
    QEventLoop loop;
    QTimer poll;
    qint64 started = -1;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        QFile file(mark);
        if (started < 0 && file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.readAll().trimmed();
            if (!text.isEmpty()) started = text.toLongLong();
        }
        if (started >= 0 && done()) loop.quit();
    });
    poll.start(1);
    // Gives up after 20 seconds, returning -1 if no mark was read. The loop is the timer's
    // context, so a timer left from an earlier call dies with its loop.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return started;
}

// Sorts its own copy and needs at least one value, which main ensures. An even count takes the
// mean of the middle two: 2 ms and 4 ms give 3.
double medianMs(std::vector<qint64> ns) {
    std::sort(ns.begin(), ns.end());
    const size_t n = ns.size();
    const double mid = n % 2 ? ns[n / 2] : (ns[n / 2 - 1] + ns[n / 2]) / 2.0;
    return mid / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("PATH", "/nonexistent");
    const QString mark = home.path() + "/mark";
    qputenv("BENCH_MARK", mark.toLocal8Bit());
    QCoreApplication app(argc, argv);
    // Text that is no number counts as 0 and is raised to 1, so neither list of times is empty.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 21;

    const QString macos = Paths::inSupport("Ares/ares.app/Contents/MacOS");
    QDir().mkpath(macos);
    const QString emulator = macos + "/ares";
    // The copy keeps the permissions of bench_mark, so it can be executed.
    if (!QFile::copy(QCoreApplication::applicationDirPath() + "/bench_mark", emulator)) {
        std::fprintf(stderr, "bench_mark is missing beside bench_press\n");
        return 1;
    }
    makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);

    AppModel model;
    std::vector<qint64> press, direct;
    for (int i = 0; i < runs * 2; ++i) {
        // Without this the wait would read the previous start's time at once.
        QFile::remove(mark);
        // The order is press, direct, direct, press, then again. Each pair of rounds holds one of
        // both kinds, so both lists end with `runs` values and neither kind always goes first.
        const bool ours = (i % 2 == 0) == (i / 2 % 2 == 0);
        if (ours) {
            const qint64 t0 = nowNs();
            model.start();
            // Waiting for Idle as well as the mark lets this press end completely before the next
            // round begins.
            const qint64 started =
                waitForMark(mark, [&model] { return model.stage() == AppModel::Stage::Idle; });
            if (started < 0) {
                std::fprintf(stderr, "the press did not start the emulator\n");
                return 1;
            }
            press.push_back(started - t0);
        } else {
            // Built before the clock is read, so only the start itself is timed.
            QProcess process;
            const qint64 t0 = nowNs();
            process.start(emulator,
                          {"--system", "Nintendo 64", Paths::inSupport(Paths::gameFileName)});
            const qint64 started =
                waitForMark(mark, [&process] { return process.state() == QProcess::NotRunning; });
            process.waitForFinished();
            if (started < 0) return 1;
            direct.push_back(started - t0);
        }
    }
    // The printed difference is between the two medians, not a median of paired differences.
    const double ours = medianMs(press), theirs = medianMs(direct);
    std::printf("warm press to emulator started: %.2f ms; direct QProcess start: %.2f ms; "
                "difference %.2f ms (median of %d each)\n",
                ours, theirs, ours - theirs, runs);
    return 0;
}
