// The whole `cartwheel update` against the machine's limit, served by nginx on 127.0.0.1, in
// alternating rounds (the order turns every round, so that no contender always finds a warmer
// cache):
//   AppImage form (what Linux installs): `PROGRAM update` for each size, against the limit of the
//     same round, the slower of `curl -o` and `openssl dgst -sha256` of the same file (the
//     install must both receive and hash every byte);
//   zip form (what macOS installs): `MAC_CLI --as-mac update` against `curl -o` + `bsdtar -xf`.
// Every contender runs under bench_peak, a go-between that reads the peak resident memory of
// that process alone. A bare Qt Core + Network download (bench_bare_download, over http and,
// with --tls, over https) gives the floor under a Qt program's memory.
// Usage: bench_install [--mib 16,64,256,1024] [--runs 20] [--program PATH]...
//                      [--zip-mib 256] [--mac-cli PATH]... [--no-zip] [--tls]
// --program and --mac-cli may be given more than once (builds to compare, each against the same
// rounds' references); by default they are this build's `cartwheel` and this benchmark itself.
#include "cli/Cli.h"
#include "options/CliOptions.h"
#include "platform/PlatformFlavor.h"
#include "platform/Sha256.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

// Runs complete installs as child processes and sets each one's time against reference commands
// from the same round. main reads the options, starts one nginx on a temporary directory, then
// calls appImageForm for each size and zipForm at most once. Both forms build a payload under www,
// publish a release list naming its size and digest, and loop over the rounds. Commands go through
// runProgram, which returns a Sample; the values collect in Series and are printed as medians with
// their range. Started with --as-mac, the program does not measure but acts as one of the
// contenders.
extern char** environ;

namespace {

// ok starts false, so each early return in runProgram already reads as a failure.
struct Sample {
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

// Medians with their spread, of one measure.
struct Series {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    // Sorts a copy, so values stays in the order of the rounds. An even count takes the mean of
    // the middle two: 1, 2, 3, 10 gives 2.5. With no values the result is 0.
    double median() const {
        if (values.empty()) return 0;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    // The end iterator of an empty vector must not be dereferenced, hence the 0, here and in max.
    double min() const {
        return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    }
    double max() const {
        return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    }
};

// applicationDirPath needs a QCoreApplication, so nothing may be run before main has created one.
QString peakProgram() {
    return QCoreApplication::applicationDirPath() + "/bench_peak";
}

// Runs one program to its end through bench_peak: its wall time and its own peak memory.
Sample runProgram(const QStringList& command, const QStringList& extraEnv = {}) {
    QStringList full{peakProgram()};
    full += command;
    std::vector<QByteArray> storage;
    for (const QString& part : std::as_const(full))
        storage.push_back(part.toLocal8Bit());
    // The pointers lead into the byte arrays in storage, so storage is filled completely first and
    // has to stay alive until the spawn. The environment below is built in the same two passes.
    std::vector<char*> argv;
    for (QByteArray& part : storage)
        argv.push_back(part.data());
    // posix_spawn finds the end of both arrays by a null pointer.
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

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, on which bench_peak's result
    // line comes back.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    // posix_spawn does not search PATH. That is enough here because argv[0] is the full path of
    // bench_peak; finding the command itself is left to bench_peak.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the read loop below would never see the end of
    // the data.
    close(pipeFds[1]);
    Sample sample;
    if (spawned != 0) {
        close(pipeFds[0]);
        return sample;
    }
    QByteArray line;
    char buffer[256];
    ssize_t got;
    // Reads to the end before waiting: a child blocked on a full pipe would never exit if waitpid
    // came first.
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        line.append(buffer, got);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const QList<QByteArray> fields = line.trimmed().split(' ');
    // Expects four fields: seconds, peak in KiB, one that is not used here, and the exit status.
    // With 0.512 and 20480 in the first two and 0 in the last, the sample is 0.512 s, 20.0 MiB and
    // ok. A line with another number of fields is a failed sample.
    if (fields.size() != 4) return sample;
    sample.seconds = fields[0].toDouble();
    sample.peakMiB = fields[1].toDouble() / 1024.0;
    sample.ok = fields[3] == "0";
    return sample;
}

// For preparation steps, whose time and memory nobody reads.
bool run(const QStringList& command) {
    return runProgram(command).ok;
}

// Reads in 4 MiB blocks, so even a payload of 1 GiB is not held in memory. A file that cannot be
// opened gives an empty string.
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

// Creates the missing parent directories first, so callers can name deep paths such as the release
// list's. A short write counts as failure.
bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// An AppImage-shaped program of `mib` MiB: a script line, then incompressible bytes.
bool makeAppImage(const QString& path, qint64 mib) {
    // The script line is 17 bytes long, so a payload of 16 MiB ends up with 16777216 + 17 =
    // 16777233 bytes. Code that needs the size reads it from the finished file. If the payload is
    // ever executed, the shell exits before it reaches the random bytes.
    if (!writeFile(path + ".head", "#!/bin/sh\nexit 0\n")) return false;
    if (!run({"dd", "if=/dev/urandom", "of=" + path + ".body", "bs=1M",
              "count=" + QString::number(mib), "status=none"}))
        return false;
    // bash -c takes the first argument after the script as $0, so the path arrives as a value and
    // needs no quoting of its own. The && chain deletes the two parts only after they have been
    // joined.
    const QString joined = QStringLiteral("cat \"$0.head\" \"$0.body\" > \"$0\" && rm \"$0.head\" "
                                          "\"$0.body\" && chmod 755 \"$0\"");
    return run({"bash", "-c", joined, path});
}

// ares.app with one large binary of incompressible bytes and 1,000 small files, zipped stored.
bool makeZip(const QString& root, qint64 mib, const QString& zipPath) {
    const QString app = root + "/src/ares.app/Contents";
    QDir().mkpath(app + "/MacOS");
    QDir().mkpath(app + "/Resources");
    // Reuses the AppImage payload as the bundle's binary, which also makes it executable.
    if (!makeAppImage(app + "/MacOS/ares", mib)) return false;
    for (int i = 0; i < 1000; ++i) {
        // Sizes run from 1024 to 2023 bytes and the fill letter cycles through the alphabet: i =
        // 27 gives file0027.dat with 1051 times the letter b.
        QFile small(app + QStringLiteral("/Resources/file%1.dat").arg(i, 4, 10, QChar('0')));
        if (!small.open(QIODevice::WriteOnly)) return false;
        small.write(QByteArray(1024 + i, char('a' + i % 26)));
    }
    // Stored entries keep the archive about as large as its content, so unpacking measures copying
    // and file creation, not decompression. -C makes the paths in the archive start at ares.app.
    return run({"bsdtar", "-c", "-f", zipPath, "--format", "zip", "--options",
                "zip:compression=store", "-C", root + "/src", "ares.app"});
}

// The values go into the JSON unescaped, so none may contain a quote or a backslash. The last two
// are filled in by one call, so a percent sequence in the URL cannot be taken for the digest's
// place.
QByteArray releaseList(const QString& asset, qint64 size, const QString& url, const QString& sha) {
    return QStringLiteral(R"({"tag_name":"v999","assets":[{"name":"%1","size":%2,)"
                          R"("browser_download_url":"%3","digest":"sha256:%4"}]})")
        .arg(asset)
        .arg(size)
        .arg(url, sha)
        .toUtf8();
}

// nginx in the foreground of its own process, serving `www` over http and, when a certificate
// is given, over https on the next port.
struct Nginx {
    QProcess process;
    quint16 port = 0;
    bool start(const QString& root, bool tls) {
        // Derived from the process id, the port lies between 20000 and 39999: process 123456 gets
        // 23456, and https then gets 23457. Callers can read it only after start.
        port = quint16(20000 + (QCoreApplication::applicationPid() % 20000));
        const QString conf = root + "/nginx.conf";
        // Without tls this is empty and adds nothing to the configuration. With tls, server.pem
        // and server.key must already be in root.
        const QString https =
            tls ? QStringLiteral("  server { listen 127.0.0.1:%1 ssl; root %2/www;\n"
                                 "    ssl_certificate %2/server.pem; "
                                 "ssl_certificate_key %2/server.key; }\n")
                      .arg(port + 1)
                      .arg(root)
                : QString();
        // With no daemon and no master process, the process that QProcess holds is the one that
        // serves, so terminating it in the destructor stops the server. The temporary paths lie
        // under root, so nginx needs no write access to the system's directories for them.
        const QByteArray text =
            QStringLiteral("daemon off; master_process off; worker_processes 1;\n"
                           "pid %1/nginx.pid; error_log %1/error.log;\n"
                           "events { worker_connections 64; }\n"
                           "http { access_log off; sendfile on; tcp_nopush on;\n"
                           "  default_type application/octet-stream;\n"
                           "  client_body_temp_path %1/tmp; proxy_temp_path %1/tmp;\n"
                           "  fastcgi_temp_path %1/tmp; uwsgi_temp_path %1/tmp;\n"
                           "  scgi_temp_path %1/tmp;\n"
                           "  server { listen 127.0.0.1:%2; root %1/www; }\n%3}\n")
                .arg(root)
                .arg(port)
                .arg(https)
                .toUtf8();
        QDir().mkpath(root + "/tmp");
        if (!writeFile(conf, text)) return false;
        process.start("nginx", {"-c", conf, "-p", root});
        if (!process.waitForStarted(5000)) return false;
        QThread::msleep(300);
        return process.state() == QProcess::Running;
    }
    // The wait lets nginx finish before main's temporary directory, declared earlier and so
    // destroyed later, is removed.
    ~Nginx() {
        process.terminate();
        process.waitForFinished(5000);
    }
};

// A self-signed certificate for 127.0.0.1, for the https floor.
bool makeCertificate(const QString& root) {
    // -nodes leaves the key unencrypted, so nginx can load it without a passphrase. The address is
    // in subjectAltName because that is where TLS clients look for it. The bare download gets this
    // same server.pem as the certificate to trust.
    return run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", root + "/server.key", "-out",
                root + "/server.pem"});
}

// Each series gets one value per round. ratio is the contender's time divided by the reference
// time of the same round, so 1.00 means as fast as the reference.
struct Contender {
    QString name;
    Series seconds{}, peak{}, ratio{};
};

void printTime(const char* label, const Series& s) {
    std::printf("  %-34s %7.3f s (%.3f-%.3f)\n", label, s.median(), s.min(), s.max());
}

// The ratio shown is the median of the rounds' ratios, which can differ from the quotient of the
// two median times.
void printContender(const Contender& c, const char* against) {
    std::printf("  %-34s %7.3f s (%.3f-%.3f)  %s %5.2f (%.2f-%.2f)  peak RSS %5.1f MiB "
                "(%.1f-%.1f)\n",
                qPrintable(c.name), c.seconds.median(), c.seconds.min(), c.seconds.max(), against,
                c.ratio.median(), c.ratio.min(), c.ratio.max(), c.peak.median(), c.peak.min(),
                c.peak.max());
}

// The release list is looked for under base, on the local nginx. The checks after each update rely
// on the data directory being home/data.
QStringList homeEnvironment(const QString& home, const QString& base) {
    return {"HOME=" + home,
            "XDG_DATA_HOME=" + home + "/data",
            "XDG_CONFIG_HOME=" + home + "/config",
            "XDG_CACHE_HOME=" + home + "/cache",
            "CARTWHEEL_GITHUB_API=" + base,
            "PATH=/nonexistent",
            "QT_QPA_PLATFORM=offscreen"};
}

// base and tlsBase contain the port, so main fills them in only after nginx has started.
struct Setup {
    QString root, base, tlsBase;
    int runs = 20;
    bool tls = false;
};

// One size of the AppImage form: every program and the references, `runs` rounds.
bool appImageForm(const Setup& setup, qint64 mib, const QStringList& programs) {
    const QString asset = QStringLiteral("ares-v999-anylinux-x86_64.AppImage");
    const QString served = setup.root + "/www/" + asset;
    if (!makeAppImage(served, mib)) return false;
    const qint64 size = QFileInfo(served).size();
    const QString sha = sha256File(served);
    const QString url = setup.base + '/' + asset;
    // nginx serves this as a plain file, so its path under www has to equal the path the program
    // requests. Each size overwrites the list of the one before.
    writeFile(setup.root + "/www/repos/pkgforge-dev/ares-emu-appimage/releases/latest",
              releaseList(asset, size, url, sha));

    std::vector<Contender> ours;
    for (const QString& program : programs)
        ours.push_back({program});
    Series curl, hash, limit, floorHttp, floorHttps, curlPeak, floorHttpPeak, floorHttpsPeak;
    const QString home = setup.root + "/home", got = setup.root + "/got";
    const int contenders = int(programs.size()) + 1;
    for (int round = 0; round < setup.runs; ++round) {
        // Times are kept until the round ends, because a program may run before the references it
        // is divided by.
        std::vector<double> times(programs.size());
        double curlTime = 0, hashTime = 0;
        for (int turn = 0; turn < contenders; ++turn) {
            // With two programs the order is 0, 1, 2 in the first round, 1, 2, 0 in the second and
            // 2, 0, 1 in the third. Program number who is at index who - 1.
            const int who = (turn + round) % contenders; // 0: the references
            if (who == 0) {
                // Deleted outside the timing, so curl does not pay for truncating the last round's
                // file.
                QFile::remove(got);
                const Sample c = runProgram({"curl", "-s", "-o", got, url});
                // Hashes the served file, not curl's copy, so it does not depend on the download
                // before it.
                const Sample h = runProgram({"openssl", "dgst", "-sha256", served});
                Sample f = runProgram(
                    {QCoreApplication::applicationDirPath() + "/bench_bare_download", url, got});
                if (!c.ok || !h.ok || !f.ok) return false;
                curlTime = c.seconds;
                hashTime = h.seconds;
                curl.add(c.seconds);
                curlPeak.add(c.peakMiB);
                hash.add(h.seconds);
                floorHttp.add(f.seconds);
                floorHttpPeak.add(f.peakMiB);
                if (setup.tls) {
                    f = runProgram({QCoreApplication::applicationDirPath() + "/bench_bare_download",
                                    setup.tlsBase + '/' + asset, got, setup.root + "/server.pem"});
                    if (!f.ok) return false;
                    floorHttps.add(f.seconds);
                    floorHttpsPeak.add(f.peakMiB);
                }
                continue;
            }
            // Clears the last install before every run and outside the timing, so that each update
            // has to fetch the whole file again.
            QDir(home).removeRecursively();
            const Sample s =
                runProgram({programs[who - 1], "update"}, homeEnvironment(home, setup.base));
            // The exit status alone would let a run pass that installed nothing, so the installed
            // file must also have the exact size of the served one.
            if (!s.ok ||
                QFileInfo(home + "/data/Rivvet64 Player/Ares/ares.AppImage").size() != size) {
                std::fprintf(stderr, "%s update failed\n", qPrintable(programs[who - 1]));
                return false;
            }
            times[who - 1] = s.seconds;
            ours[who - 1].seconds.add(s.seconds);
            ours[who - 1].peak.add(s.peakMiB);
        }
        // The larger time, not the sum, because receiving and hashing can overlap. With curl at
        // 0.40 s and openssl at 0.55 s the limit is 0.55 s, and a program that took 0.66 s gets
        // the ratio 1.20.
        const double roundLimit = std::max(curlTime, hashTime);
        limit.add(roundLimit);
        for (size_t i = 0; i < ours.size(); ++i)
            ours[i].ratio.add(times[i] / roundLimit);
    }
    std::printf("AppImage form, %lld MiB (%.1f MB), %d rounds\n", mib, size / 1e6, setup.runs);
    printTime("curl -o", curl);
    printTime("openssl dgst -sha256", hash);
    printTime("limit (the slower, per round)", limit);
    printTime("bare Qt download, http", floorHttp);
    if (setup.tls) printTime("bare Qt download, https", floorHttps);
    for (const Contender& c : ours)
        printContender(c, "/ limit");
    std::printf("  peak RSS: curl %.1f MiB (%.1f-%.1f), bare Qt download http %.1f MiB "
                "(%.1f-%.1f)",
                curlPeak.median(), curlPeak.min(), curlPeak.max(), floorHttpPeak.median(),
                floorHttpPeak.min(), floorHttpPeak.max());
    if (setup.tls)
        std::printf(", https %.1f MiB (%.1f-%.1f)", floorHttpsPeak.median(), floorHttpsPeak.min(),
                    floorHttpsPeak.max());
    std::printf("\n");
    // Shows each size's results as soon as they exist, even when the output goes to a file or a
    // pipe.
    std::fflush(stdout);
    // Frees the disk space before the next size is made. After an early return, the file goes with
    // the temporary directory.
    QFile::remove(served);
    return true;
}

// The zip form: each macOS command line against curl + bsdtar, `runs` rounds.
bool zipForm(const Setup& setup, qint64 mib, const QStringList& macClis) {
    const QString zip = setup.root + "/www/ares-macos-universal.zip";
    if (!makeZip(setup.root + "/zip", mib, zip)) return false;
    // The rounds need only the archive, so the unpacked tree need not take up disk space as well.
    QDir(setup.root + "/zip").removeRecursively();
    const qint64 size = QFileInfo(zip).size();
    const QString url = setup.base + "/ares-macos-universal.zip";
    writeFile(setup.root + "/www/repos/ares-emulator/ares/releases/latest",
              releaseList("ares-macos-universal.zip", size, url, sha256File(zip)));

    std::vector<Contender> ours;
    for (const QString& cli : macClis)
        ours.push_back({cli});
    Series reference, referencePeak;
    const QString home = setup.root + "/home", got = setup.root + "/got.zip",
                  out = setup.root + "/out";
    const int contenders = int(macClis.size()) + 1;
    for (int round = 0; round < setup.runs; ++round) {
        std::vector<double> times(macClis.size());
        double referenceTime = 0;
        for (int turn = 0; turn < contenders; ++turn) {
            const int who = (turn + round) % contenders;
            if (who == 0) {
                QDir(out).removeRecursively();
                // bsdtar -C needs an existing directory, and an empty one makes each round create
                // all the files anew.
                QDir().mkpath(out);
                QFile::remove(got);
                const Sample a = runProgram({"curl", "-s", "-o", got, url});
                const Sample b = runProgram({"bsdtar", "-xf", got, "-C", out});
                if (!a.ok || !b.ok) return false;
                // The two commands run one after the other, so their times add up: 0.30 s and 0.20
                // s make 0.50 s, and an update of 0.60 s has the ratio 1.20. Their memory is never
                // in use together, so the peak is the larger of the two.
                referenceTime = a.seconds + b.seconds;
                reference.add(referenceTime);
                referencePeak.add(std::max(a.peakMiB, b.peakMiB));
                continue;
            }
            QDir(home).removeRecursively();
            const Sample s = runProgram({macClis[who - 1], "--as-mac", "update"},
                                        homeEnvironment(home, setup.base));
            // Checks only that the bundle exists, not what is in it.
            if (!s.ok || !QFileInfo::exists(home + "/data/Rivvet64 Player/Ares/ares.app")) {
                std::fprintf(stderr, "%s --as-mac update failed\n", qPrintable(macClis[who - 1]));
                return false;
            }
            times[who - 1] = s.seconds;
            ours[who - 1].seconds.add(s.seconds);
            ours[who - 1].peak.add(s.peakMiB);
        }
        for (size_t i = 0; i < ours.size(); ++i)
            ours[i].ratio.add(times[i] / referenceTime);
    }
    std::printf("zip form, %lld MiB (%.1f MB zip), %d rounds\n", mib, size / 1e6, setup.runs);
    printTime("curl -o + bsdtar -xf", reference);
    for (const Contender& c : ours)
        printContender(c, "/ curl+bsdtar");
    std::printf("  peak RSS: curl or bsdtar %.1f MiB (%.1f-%.1f)\n", referencePeak.median(),
                referencePeak.min(), referencePeak.max());
    std::fflush(stdout);
    QFile::remove(zip);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The command line as the macOS build runs it, which installs the zip: the Linux build's
    // own command line installs the AppImage instead.
    if (argc > 1 && std::string_view(argv[1]) == "--as-mac") {
        // Set before the options are parsed and the command line runs, so that both see the macOS
        // flavor.
        Platform::setFlavor(PlatformFlavor::Mac);
        // Rebuilds the command line without --as-mac, so PROGRAM --as-mac update runs as PROGRAM
        // update. arguments holds the same words without the program name. No QCoreApplication has
        // been created at this point.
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

    QList<qint64> sizes{16, 64, 256, 1024};
    qint64 zipMib = 256;
    Setup setup;
    bool withZip = true;
    QStringList programs, macClis;
    for (int i = 1; i < args.size(); ++i) {
        // value gives an empty string past the end, so an option in last place does not read
        // beyond the list.
        const QString next = args.value(i + 1);
        if (args[i] == "--mib") {
            // The given sizes replace the defaults: 16,64 leaves just those two. --program and
            // --mac-cli add to their lists instead.
            sizes.clear();
            for (const QString& part : next.split(u','))
                sizes << part.toLongLong();
        }
        if (args[i] == "--runs") setup.runs = next.toInt();
        if (args[i] == "--program") programs << next;
        if (args[i] == "--zip-mib") zipMib = next.toLongLong();
        if (args[i] == "--mac-cli") macClis << next;
        if (args[i] == "--no-zip") withZip = false;
        if (args[i] == "--tls") setup.tls = true;
    }
    if (programs.isEmpty()) programs << QCoreApplication::applicationDirPath() + "/cartwheel";
    // This benchmark can stand in for the macOS command line because zipForm starts it with
    // --as-mac.
    if (macClis.isEmpty()) macClis << QCoreApplication::applicationFilePath();

    QTemporaryDir dir;
    setup.root = dir.path();
    QDir().mkpath(setup.root + "/www");
    // Has to come before nginx starts, since the https part of its configuration names these
    // files.
    if (setup.tls && !makeCertificate(setup.root)) {
        std::fprintf(stderr, "could not make a certificate (needs openssl)\n");
        return 1;
    }
    Nginx nginx;
    if (!nginx.start(setup.root, setup.tls)) {
        std::fprintf(stderr, "could not start nginx\n");
        return 1;
    }
    setup.base = QStringLiteral("http://127.0.0.1:%1").arg(nginx.port);
    setup.tlsBase = QStringLiteral("https://127.0.0.1:%1").arg(nginx.port + 1);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Child processes inherit the set of allowed cores, so the number printed holds for the server
    // and the contenders too.
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::printf("served from %s; %d cores allowed to this run (nginx and every contender)\n",
                qPrintable(setup.base), CPU_COUNT(&allowed));
    for (const qint64 mib : std::as_const(sizes)) {
        // The first size that fails ends the whole run, and the zip form is then not tried.
        if (!appImageForm(setup, mib, programs)) {
            std::fprintf(stderr, "the AppImage form at %lld MiB failed\n", mib);
            return 1;
        }
    }
    if (withZip && !zipForm(setup, zipMib, macClis)) {
        std::fprintf(stderr, "the zip form failed (needs bsdtar)\n");
        return 1;
    }
    return 0;
}
