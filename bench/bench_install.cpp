// Installs a release of about 256 MB (one large stored binary and 1,000 small files) from nginx
// on 127.0.0.1 and compares, side by side, median of alternating runs:
//   zip form:           `cartwheel update` as on macOS      against curl -o + bsdtar -xf
//   download-only form: FileDownloader + size + digest + move against curl -o
// and, with a digest, each also against the same work done by standard tools (curl piped
// through openssl's SHA-256 as it arrives, then bsdtar for the zip form)
// and prints the ratios, the peak resident memory and the page faults of each whole process.
// Usage: bench_install [--mib N] [--runs N] [--cartwheel PATH] [--no-digest]

#include "cli/Cli.h"
#include "net/FileDownloader.h"
#include "options/CliOptions.h"
#include "platform/PlatformFlavor.h"
#include "platform/Sha256.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

struct Sample {
    double seconds = 0;
    double peakMiB = 0;
    double pageFaults = 0; // minor and major, of it and what it waited for
    bool ok = false;
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs one program to its end; its wall time and the peak RSS of it and what it waited for.
Sample runProgram(const QStringList& command, const QStringList& extraEnv = {}) {
    std::vector<QByteArray> storage;
    std::vector<char*> argv;
    for (const QString& part : command)
        storage.push_back(part.toLocal8Bit());
    for (QByteArray& part : storage)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envStorage;
    for (char** e = environ; *e; ++e)
        envStorage.emplace_back(*e);
    for (const QString& line : extraEnv)
        envStorage.push_back(line.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& line : envStorage)
        envp.push_back(line.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    Sample sample;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return sample;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    sample.seconds = clock.nsecsElapsed() / 1e9;
    sample.peakMiB = usage.ru_maxrss / 1024.0;
    sample.pageFaults = double(usage.ru_minflt + usage.ru_majflt);
    sample.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return sample;
}

bool run(const QStringList& command) {
    return runProgram(command).ok;
}

QString sha256File(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    Sha256 hash;
    QByteArray block(4 << 20, Qt::Uninitialized);
    qint64 got;
    while ((got = file.read(block.data(), block.size())) > 0)
        hash.add(block.constData(), got);
    return hash.finishHex();
}

// ares.app with one large binary of incompressible bytes and 1,000 small files, zipped stored.
bool makeRelease(const QString& root, qint64 mib, QString* zipPath) {
    const QString app = root + "/src/ares.app/Contents";
    QDir().mkpath(app + "/MacOS");
    QDir().mkpath(app + "/Resources");
    if (!run({"dd", "if=/dev/urandom", "of=" + app + "/MacOS/ares", "bs=1M",
              "count=" + QString::number(mib), "status=none"}))
        return false;
    // The installer refuses an ares.app whose program cannot be started.
    if (!QFile::setPermissions(app + "/MacOS/ares", QFile::permissions(app + "/MacOS/ares") |
                                                        QFile::ExeOwner | QFile::ExeGroup |
                                                        QFile::ExeOther))
        return false;
    for (int i = 0; i < 1000; ++i) {
        QFile small(app + QStringLiteral("/Resources/file%1.dat").arg(i, 4, 10, QChar('0')));
        if (!small.open(QIODevice::WriteOnly)) return false;
        small.write(QByteArray(1024 + i, char('a' + i % 26)));
    }
    *zipPath = root + "/www/ares-macos-universal.zip";
    QDir().mkpath(root + "/www");
    return run({"bsdtar", "-c", "-f", *zipPath, "--format", "zip", "--options",
                "zip:compression=store", "-C", root + "/src", "ares.app"});
}

bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// nginx in the foreground of its own process, serving `www` on a free port.
struct Nginx {
    QProcess process;
    quint16 port = 0;
    bool start(const QString& root) {
        port = quint16(20000 + (QCoreApplication::applicationPid() % 20000));
        const QString conf = root + "/nginx.conf";
        const QByteArray text =
            QStringLiteral("daemon off; master_process off; worker_processes 1;\n"
                           "pid %1/nginx.pid; error_log %1/error.log;\n"
                           "events { worker_connections 64; }\n"
                           "http { access_log off; sendfile on; tcp_nopush on;\n"
                           "  default_type application/octet-stream;\n"
                           "  client_body_temp_path %1/tmp; proxy_temp_path %1/tmp;\n"
                           "  fastcgi_temp_path %1/tmp; uwsgi_temp_path %1/tmp;\n"
                           "  scgi_temp_path %1/tmp;\n"
                           "  server { listen 127.0.0.1:%2; root %1/www; } }\n")
                .arg(root)
                .arg(port)
                .toUtf8();
        QDir().mkpath(root + "/tmp");
        if (!writeFile(conf, text)) return false;
        process.start("nginx", {"-c", conf, "-p", root});
        if (!process.waitForStarted(5000)) return false;
        QThread::msleep(300);
        return process.state() == QProcess::Running;
    }
    ~Nginx() {
        process.terminate();
        process.waitForFinished(5000);
    }
};

// The library's download path for a file that is used as it comes: download, check size and
// digest, move into place. Runs in its own process so that its memory is measured alone.
int downloadOnly(const QString& url, const QString& destination, qint64 size, const QString& sha) {
    const QString work = destination + ".work";
    QDir().mkpath(work);
    const QString file = work + "/ares.AppImage";
    FileDownloader downloader(file, [](qint64, qint64) {});
    downloader.setHashing(sha != "-");
    bool done = false, ok = false;
    auto task = [&]() -> QCoro::Task<void> {
        try {
            co_await downloader.download(QNetworkRequest(QUrl(url)), makeCancelHandle());
            ok = QFileInfo(file).size() == size && (sha == "-" || downloader.sha256() == sha) &&
                 QFile::rename(file, destination);
        } catch (...) {
        }
        done = true;
        QCoreApplication::quit();
    };
    auto running = task();
    if (!done) QCoreApplication::exec();
    QDir(work).removeRecursively();
    return ok ? 0 : 1;
}

struct Form {
    const char* name;
    std::vector<double> ours{}, theirs{}, ourPeak{}, theirPeak{}, ourFaults{}, theirFaults{};
    // The reference doing the same work as ours: hashing every byte with the same library
    // while it arrives (only with a digest in the release list).
    std::vector<double> sameWork{};
};

void print(const Form& form) {
    const double ours = median(form.ours), theirs = median(form.theirs);
    std::printf("%-14s ours %6.3f s  reference %6.3f s  ratio %5.2f   peak RSS ours %6.1f MiB "
                "(reference %5.1f MiB)\n",
                form.name, ours, theirs, theirs > 0 ? ours / theirs : 0, median(form.ourPeak),
                median(form.theirPeak));
    std::printf("%-14s page faults ours %.0f (reference %.0f)\n", "", median(form.ourFaults),
                median(form.theirFaults));
    if (!form.sameWork.empty()) {
        const double same = median(form.sameWork);
        std::printf("%-14s same work, hashed as it arrives %6.3f s  ratio %5.2f\n", "", same,
                    ours / same);
    }
}

} // namespace

int main(int argc, char** argv) {
    // The command line as the macOS build runs it, which installs the zip: the Linux build's
    // own command line installs the AppImage instead.
    if (argc > 1 && std::string_view(argv[1]) == "--as-mac") {
        Platform::setFlavor(PlatformFlavor::Mac);
        std::vector<char*> rest{argv[0]};
        QStringList arguments;
        for (int i = 2; i < argc; ++i) {
            rest.push_back(argv[i]);
            arguments << QString::fromLocal8Bit(argv[i]);
        }
        return Cli::run(int(rest.size()), rest.data(), CliOptions::parse(arguments));
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == "--download-only")
        return downloadOnly(args.value(2), args.value(3), args.value(4).toLongLong(),
                            args.value(5));

    qint64 mib = 256;
    int runs = 5;
    // By default the zip is installed by this library's command line run as on macOS;
    // --cartwheel names another program to run as `PROGRAM update` (an older build, to compare).
    QStringList updateCommand{QCoreApplication::applicationFilePath(), "--as-mac", "update"};
    // Without a digest in the release list nothing is hashed: the wire and the disk alone.
    const bool withDigest = !args.contains("--no-digest");
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--mib") mib = args[i + 1].toLongLong();
        if (args[i] == "--runs") runs = args[i + 1].toInt();
        if (args[i] == "--cartwheel") updateCommand = QStringList{args[i + 1], "update"};
    }

    QTemporaryDir dir;
    const QString root = dir.path();
    QString zip;
    if (!makeRelease(root, mib, &zip)) {
        std::fprintf(stderr, "could not make the release (needs dd and bsdtar)\n");
        return 1;
    }
    const qint64 size = QFileInfo(zip).size();
    QElapsedTimer hashClock;
    hashClock.start();
    const QString sha = sha256File(zip);
    const double hashSeconds = hashClock.nsecsElapsed() / 1e9;
    Nginx nginx;
    if (!nginx.start(root)) {
        std::fprintf(stderr, "could not start nginx\n");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(nginx.port);
    const QString url = base + "/ares-macos-universal.zip";
    const QByteArray release =
        QStringLiteral(R"({"tag_name":"v999","assets":[{"name":"ares-macos-universal.zip",)"
                       R"("size":%1,"browser_download_url":"%2"%3}]})")
            .arg(size)
            .arg(url, withDigest ? QStringLiteral(R"(,"digest":"sha256:%1")").arg(sha) : QString())
            .toUtf8();
    const QString expectedSha = withDigest ? sha : QStringLiteral("-");
    writeFile(root + "/www/repos/ares-emulator/ares/releases/latest", release);
    std::printf("release: %.1f MB zip, %s, %d alternating runs of each\n", size / 1e6,
                qPrintable(base), runs);

    const QString home = root + "/home";
    const QStringList env{"HOME=" + home,
                          "XDG_DATA_HOME=" + home + "/data",
                          "XDG_CONFIG_HOME=" + home + "/config",
                          "CARTWHEEL_GITHUB_API=" + base,
                          "PATH=/nonexistent",
                          "QT_QPA_PLATFORM=offscreen"};
    const QString got = root + "/got.zip", out = root + "/out";
    Form zipForm{"zip form"}, fileForm{"download-only"};
    for (int i = 0; i < runs; ++i) {
        // Alternate who goes first, so that neither always finds a warmer cache.
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn == 0) == (i % 2 == 0);
            QDir(home).removeRecursively();
            QDir(out).removeRecursively();
            QFile::remove(got);
            if (oursNow) {
                const Sample s = runProgram(updateCommand, env);
                if (!s.ok || !QFileInfo::exists(home + "/data/Rivvet64 Player/Ares/ares.app")) {
                    std::fprintf(stderr, "cartwheel update failed\n");
                    return 1;
                }
                zipForm.ours.push_back(s.seconds);
                zipForm.ourPeak.push_back(s.peakMiB);
                zipForm.ourFaults.push_back(s.pageFaults);
            } else {
                QDir().mkpath(out);
                const Sample a = runProgram({"curl", "-s", "-o", got, url});
                const Sample b = runProgram({"bsdtar", "-xf", got, "-C", out});
                if (!a.ok || !b.ok) return 1;
                zipForm.theirs.push_back(a.seconds + b.seconds);
                zipForm.theirPeak.push_back(std::max(a.peakMiB, b.peakMiB));
                zipForm.theirFaults.push_back(a.pageFaults + b.pageFaults);
            }
        }
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn == 0) == (i % 2 == 0);
            QFile::remove(got);
            if (oursNow) {
                const Sample s =
                    runProgram({QCoreApplication::applicationFilePath(), "--download-only", url,
                                got, QString::number(size), expectedSha});
                if (!s.ok) {
                    std::fprintf(stderr, "download-only failed\n");
                    return 1;
                }
                fileForm.ours.push_back(s.seconds);
                fileForm.ourPeak.push_back(s.peakMiB);
                fileForm.ourFaults.push_back(s.pageFaults);
            } else {
                const Sample s = runProgram({"curl", "-s", "-o", got, url});
                if (!s.ok) return 1;
                fileForm.theirs.push_back(s.seconds);
                fileForm.theirPeak.push_back(s.peakMiB);
                fileForm.theirFaults.push_back(s.pageFaults);
            }
        }
        if (withDigest) {
            // curl | tee FILE | openssl dgst -sha256, then (zip form) bsdtar -xf FILE.
            const QString fetchAndHash =
                QStringLiteral("set -o pipefail; curl -s \"$0\" | tee \"$1\" | openssl dgst "
                               "-sha256 >/dev/null");
            QFile::remove(got);
            const Sample file = runProgram({"bash", "-c", fetchAndHash, url, got});
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            QFile::remove(got);
            const Sample zip = runProgram(
                {"bash", "-c", fetchAndHash + " && bsdtar -xf \"$1\" -C \"$2\"", url, got, out});
            if (!file.ok || !zip.ok) {
                std::fprintf(stderr, "curl, openssl or bsdtar failed\n");
                return 1;
            }
            fileForm.sameWork.push_back(file.seconds);
            zipForm.sameWork.push_back(zip.seconds);
        }
    }
    print(zipForm);
    print(fileForm);
    // Every byte is hashed before it is used: on a CPU without SHA instructions that, and not
    // the wire, can be the floor under both forms.
    std::printf("hashing alone  %6.3f s (%.0f MB/s, SHA-256 of the cached file, one core)\n",
                hashSeconds, size / 1e6 / hashSeconds);
    return 0;
}
