// Start-up against a bare Qt Quick window, under a private Xvfb: the time from starting the
// program to its window being mapped (viewable), to the first frame drawn into it, and its
// resident memory one second later.
// Runs the program, the reference, and the reference drawing with Qt's software renderer in
// turn, several rounds, and prints the medians and the program's ratios to each reference.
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
    double msToDrawn = 0;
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
                            QStringLiteral("1280x1024x24"), QStringLiteral("-br"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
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
        // Asked to stop, the server removes its socket and lock file; killed, it leaves them
        // behind and takes one of the display numbers from every later run.
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    QString display() const { return m_display; }

    // Watches the root window for new top-level windows being mapped.
    void watchRoot() {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    // Blocks until some top-level window is mapped and returns it; nullopt when `process`
    // ends first.
    std::optional<xcb_window_t> waitForMap(QProcess& process, int timeoutMs) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                std::optional<xcb_window_t> mapped;
                if ((event->response_type & ~0x80) == XCB_MAP_NOTIFY)
                    mapped = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                free(event);
                if (mapped) return mapped;
            }
            if (process.state() == QProcess::NotRunning) return std::nullopt;
            QThread::usleep(200);
        }
        return std::nullopt;
    }
    // Blocks until something has been drawn into `window`: until its first frame arrives, a
    // newly mapped window shows the black root beneath it, and neither program draws black in
    // its middle.
    bool waitForFirstFrame(xcb_window_t window, QProcess& process, int timeoutMs) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            const auto pixel = middlePixel(window);
            if (pixel && *pixel != 0) return true;
            if (process.state() == QProcess::NotRunning) return false;
            QThread::usleep(1000);
        }
        return false;
    }
    // Events from an earlier run are not this run's.
    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            free(event);
    }

private:
    // The pixel in the middle of `window`, or nullopt while it cannot be read.
    std::optional<uint32_t> middlePixel(xcb_window_t window) {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (!geometry) return std::nullopt;
        const int16_t x = int16_t(geometry->width / 2), y = int16_t(geometry->height / 2);
        free(geometry);
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u),
            nullptr);
        if (!image) return std::nullopt;
        std::optional<uint32_t> pixel;
        if (xcb_get_image_data_length(image) >= 4)
            pixel = *reinterpret_cast<const uint32_t*>(xcb_get_image_data(image)) & 0xffffff;
        free(image);
        return pixel;
    }

    QProcess m_server;
    xcb_connection_t* m_connection = nullptr;
    QString m_display;
};

struct Contender {
    QString label;
    QString program;
    // Added to the environment of each start.
    QStringList settings;
};

std::optional<Sample> runOnce(Xvfb& x, const Contender& contender, const QString& driverCache) {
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
    // The software GL driver's compiled shaders stay: it keeps them for every program on a
    // machine, so only the very first GL program after installing it would pay for them.
    env.insert(QStringLiteral("MESA_SHADER_CACHE_DIR"), driverCache);
    for (const QString& setting : contender.settings)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    x.drain();
    QElapsedTimer clock;
    clock.start();
    process.start(contender.program, {});
    if (!process.waitForStarted()) return std::nullopt;
    const std::optional<xcb_window_t> window = x.waitForMap(process, 20000);
    Sample sample;
    sample.msToViewable = double(clock.nsecsElapsed()) / 1e6;
    bool mapped = window.has_value();
    if (mapped) {
        mapped = x.waitForFirstFrame(*window, process, 20000);
        sample.msToDrawn = double(clock.nsecsElapsed()) / 1e6;
    }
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
    // The bare window as Qt starts it, and drawing with Qt's own software renderer, as
    // Cartwheel does on a machine without a graphics device.
    const std::vector<Contender> contenders = {
        {QFileInfo(program).fileName(), program, {}},
        {QFileInfo(reference).fileName(), reference, {}},
        {QFileInfo(reference).fileName() + QStringLiteral(" (software renderer)"),
         reference,
         {QStringLiteral("QT_QUICK_BACKEND=software")}},
    };
    const size_t count = contenders.size();

    Xvfb x;
    if (!x.start()) {
        out << "could not start Xvfb\n";
        return 1;
    }
    x.watchRoot();

    std::vector<std::vector<double>> ms(count), drawnMs(count), rss(count);
    QTemporaryDir driverCache;
    // One unmeasured start each, so all find the libraries in the page cache and the driver
    // its shaders.
    for (const Contender& contender : contenders)
        runOnce(x, contender, driverCache.path());
    for (int round = 0; round < rounds; ++round) {
        // Rotate which one goes first, so none always follows another.
        for (size_t k = 0; k < count; ++k) {
            const size_t which = (size_t(round) + k) % count;
            const auto sample = runOnce(x, contenders[which], driverCache.path());
            if (!sample) {
                out << "no window from " << contenders[which].label << "\n";
                return 1;
            }
            ms[which].push_back(sample->msToViewable);
            drawnMs[which].push_back(sample->msToDrawn);
            rss[which].push_back(sample->rssMiB);
        }
    }
    out << QStringLiteral("rounds: %1 (medians; the programs take turns)\n").arg(rounds);
    for (size_t i = 0; i < count; ++i) {
        out << QStringLiteral("%1: %2 ms to a viewable window, %3 ms to its first frame, %4 MiB "
                              "resident 1 s later\n")
                   .arg(contenders[i].label)
                   .arg(median(ms[i]), 0, 'f', 1)
                   .arg(median(drawnMs[i]), 0, 'f', 1)
                   .arg(median(rss[i]), 0, 'f', 1);
    }
    for (size_t i = 1; i < count; ++i) {
        out << QStringLiteral("ratio to %1: time %2, first frame %3, memory %4 (goal <= 1.15 "
                              "for the time and the memory)\n")
                   .arg(contenders[i].label)
                   .arg(median(ms[0]) / median(ms[i]), 0, 'f', 2)
                   .arg(median(drawnMs[0]) / median(drawnMs[i]), 0, 'f', 2)
                   .arg(median(rss[0]) / median(rss[i]), 0, 'f', 2);
    }
    return 0;
}
