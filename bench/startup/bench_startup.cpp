// Start-up against a bare Qt Quick window, under a private Xvfb: the time from starting the
// program to its window being mapped (viewable), and its resident memory one second later.
// Runs the two programs in turn, several rounds, and prints the medians and their ratios.
//
// Usage: bench_startup [rounds] [program] [reference]
//   program    defaults to the `cartwheel` beside this benchmark, reference to bench_bare_window.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <xcb/xcb.h>

namespace {

struct Sample {
    double msToViewable = 0;
    double rssMiB = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double residentMiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// A private X server, so no window manager or other client changes the figures.
class Xvfb {
public:
    bool start() {
        for (int display = 90; display < 110; ++display) {
            const QString name = QStringLiteral(":%1").arg(display);
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))) continue;
            m_server.start(QStringLiteral("Xvfb"),
                           {name, QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
            if (!m_server.waitForStarted()) return false;
            for (int i = 0; i < 100; ++i) {
                m_connection = xcb_connect(name.toLatin1().constData(), nullptr);
                if (!xcb_connection_has_error(m_connection)) {
                    m_display = name;
                    return true;
                }
                xcb_disconnect(m_connection);
                m_connection = nullptr;
                QThread::msleep(50);
            }
            m_server.kill();
            m_server.waitForFinished();
        }
        return false;
    }
    ~Xvfb() {
        if (m_connection) xcb_disconnect(m_connection);
        m_server.kill();
        m_server.waitForFinished();
    }
    QString display() const { return m_display; }

    // Watches the root window for new top-level windows being mapped.
    void watchRoot() {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    // Blocks until some top-level window is mapped; false when `process` ends first.
    bool waitForMap(QProcess& process, int timeoutMs) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & ~0x80) == XCB_MAP_NOTIFY;
                free(event);
                if (mapped) return true;
            }
            if (process.state() == QProcess::NotRunning) return false;
            QThread::usleep(200);
        }
        return false;
    }
    // Events from an earlier run are not this run's.
    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            free(event);
    }

private:
    QProcess m_server;
    xcb_connection_t* m_connection = nullptr;
    QString m_display;
};

std::optional<Sample> runOnce(Xvfb& x, const QString& program) {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A first start: no settings, no support folder, no session bus of the player's.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    x.drain();
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted()) return std::nullopt;
    const bool mapped = x.waitForMap(process, 20000);
    Sample sample;
    sample.msToViewable = double(clock.nsecsElapsed()) / 1e6;
    if (mapped) {
        QThread::msleep(1000);
        sample.rssMiB = residentMiB(process.processId());
    }
    process.kill();
    process.waitForFinished();
    if (!mapped || sample.rssMiB < 0) return std::nullopt;
    return sample;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString here = QCoreApplication::applicationDirPath();
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 8;
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                     : QDir(here).filePath(QStringLiteral("cartwheel"));
    const QString reference = argc > 3 ? QString::fromLocal8Bit(argv[3])
                                       : QDir(here).filePath(QStringLiteral("bench_bare_window"));

    Xvfb x;
    if (!x.start()) {
        out << "could not start Xvfb\n";
        return 1;
    }
    x.watchRoot();

    std::vector<double> ms[2], rss[2];
    const QString programs[2] = {program, reference};
    // One unmeasured start each, so both find the libraries in the page cache.
    for (const QString& p : programs)
        runOnce(x, p);
    for (int round = 0; round < rounds; ++round) {
        // Alternate which one goes first, so neither always follows the other.
        for (int k = 0; k < 2; ++k) {
            const int which = (round + k) % 2;
            const auto sample = runOnce(x, programs[which]);
            if (!sample) {
                out << "no window from " << programs[which] << "\n";
                return 1;
            }
            ms[which].push_back(sample->msToViewable);
            rss[which].push_back(sample->rssMiB);
        }
    }
    const double t0 = median(ms[0]), t1 = median(ms[1]);
    const double m0 = median(rss[0]), m1 = median(rss[1]);
    out << QStringLiteral("rounds: %1 (medians; the two programs alternate)\n").arg(rounds);
    out << QStringLiteral("%1: %2 ms to a viewable window, %3 MiB resident 1 s later\n")
               .arg(QFileInfo(program).fileName())
               .arg(t0, 0, 'f', 1)
               .arg(m0, 0, 'f', 1);
    out << QStringLiteral("%1: %2 ms, %3 MiB\n")
               .arg(QFileInfo(reference).fileName())
               .arg(t1, 0, 'f', 1)
               .arg(m1, 0, 'f', 1);
    out << QStringLiteral("ratio: time %1, memory %2 (goal <= 1.25 each)\n")
               .arg(t0 / t1, 0, 'f', 2)
               .arg(m0 / m1, 0, 'f', 2);
    return 0;
}
