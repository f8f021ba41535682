// Downloads one large sparse file from the fake server on 127.0.0.1, first with FileDownloader,
// then with curl, and prints the time, throughput, peak memory and page faults of each. With
// --tls, over https (the test authority's certificate).

#include "support/FakeServer.h"
#include "support/PeakMemory.h"
#include "support/RunTask.h"
#include "support/ServerThread.h"
#include "support/TestTls.h"

#include "net/FileDownloader.h"
#include "platform/Sha256.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Times one loopback download twice from the same server thread: in this process with
// FileDownloader, then with curl as a child process. main makes the source file, serves it as
// /big.bin, and runs the two downloads with a pass of hashing alone between them. Both downloads
// end in report, so their lines can be read against each other. A download counts only when the
// file on disk has the full size, and the exit status is 0 only when both succeeded.
constexpr double kMB = 1000.0 * 1000.0;

// Speed is in decimal megabytes but memory in MiB. A time of 0 ms counts as 1 ms, so the division
// is always defined. Example: 268435456 bytes in 500 ms print as 536.9 MB/s.
void report(const char* who, qint64 bytes, qint64 ms, qint64 peakKiB, qint64 pageFaults) {
    const double seconds = qMax<qint64>(ms, 1) / 1000.0;
    std::printf("%-15s %8.2f s %9.1f MB/s   peak RSS %7.1f MiB   page faults %lld\n", who, seconds,
                bytes / kMB / seconds, peakKiB / 1024.0, static_cast<long long>(pageFaults));
}

// The counters run from the start of the process and cover all its threads, so a caller has to
// subtract an earlier reading.
qint64 ownPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The file `file` served in chunks as "/big.bin".
void serveFile(FakeServer& server, const QString& file) {
    FakeServer::Response response;
    response.bodyFile = file;
    response.chunkSize = 256 * 1024;
    server.on("GET", QStringLiteral("/big.bin"), response);
}

bool downloadWithCartwheel(const QUrl& url, const QString& destination, qint64 size) {
    // A peak never falls again, so the value from before the download is printed too: the later
    // peak says something about the download only where it is higher.
    const qint64 before = peakResidentKiB();
    const qint64 faultsBefore = ownPageFaults();
    qint64 lastWritten = 0;
    FileDownloader downloader(destination,
                              [&lastWritten](qint64 written, qint64) { lastWritten = written; });
    FileExpectation hashed; // hashed as an install with a published digest is
    hashed.sha256Wanted = true;
    downloader.setExpectation(hashed);
    QElapsedTimer clock;
    clock.start();
    const auto outcome =
        runTask(downloader.download(QNetworkRequest(url), makeCancelHandle()), 600000);
    const qint64 ms = clock.elapsed();
    const qint64 faults = ownPageFaults() - faultsBefore; // the server thread's included
    // The size check catches a body that ended early without an error being reported.
    if (!outcome.finished || outcome.error || QFileInfo(destination).size() != size) {
        std::fprintf(stderr, "FileDownloader failed (%lld bytes reported)\n",
                     static_cast<long long>(lastWritten));
        return false;
    }
    report("FileDownloader", size, ms, peakResidentKiB(), faults);
    std::printf("                (process peak before the download: %.1f MiB)\n", before / 1024.0);
    return true;
}

// FileDownloader hashes every byte; this is the ceiling that puts on its throughput.
void reportHashingAlone(qint64 size) {
    const QByteArray block(1024 * 1024, '\0');
    Sha256 hash;
    QElapsedTimer clock;
    clock.start();
    // main sizes the file in whole MiB, so these 1 MiB blocks add up to exactly size bytes.
    for (qint64 done = 0; done < size; done += block.size())
        hash.add(block);
    hash.finish();
    const double seconds = qMax<qint64>(clock.elapsed(), 1) / 1000.0;
    std::printf("%-15s %8.2f s %9.1f MB/s   (SHA-256 of the same bytes in memory)\n",
                "hashing alone", seconds, size / kMB / seconds);
}

bool downloadWithCurl(const QUrl& url, const QString& destination, qint64 size) {
    const bool haveTime = QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable();
    QStringList arguments{QStringLiteral("-s"), QStringLiteral("-o"), destination, url.toString()};
    if (url.scheme() == u"https")
        arguments << QStringLiteral("--cacert")
                  << QStringLiteral(CARTWHEEL_TEST_DATA "/tls/ca.pem");
    QString program = QStringLiteral("curl");
    // The prepends build the command from the back: the result is /usr/bin/time -v curl -s -o and
    // so on. curl's own exit status still comes through, as time passes it on.
    if (haveTime) {
        arguments.prepend(program);
        arguments.prepend(QStringLiteral("-v"));
        program = QStringLiteral("/usr/bin/time");
    }
    QProcess curl;
    QElapsedTimer clock;
    clock.start();
    curl.start(program, arguments);
    if (!curl.waitForStarted(10000) || !curl.waitForFinished(600000) || curl.exitCode() != 0 ||
        QFileInfo(destination).size() != size) {
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        return false;
    }
    const qint64 ms = clock.elapsed();
    qint64 peakKiB = -1;
    qint64 faults = -1;
    if (haveTime) {
        const QString timeReport = QString::fromLocal8Bit(curl.readAllStandardError());
        // Gives the first captured number, or -1 when the report has no such line.
        const auto figure = [&timeReport](const char* pattern) {
            const auto match = QRegularExpression(QLatin1String(pattern)).match(timeReport);
            return match.hasMatch() ? match.captured(1).toLongLong() : qint64(-1);
        };
        peakKiB = figure(R"(Maximum resident set size \(kbytes\): (\d+))");
        faults = figure(R"(Minor \(reclaiming a frame\) page faults: (\d+))") +
                 qMax<qint64>(0, figure(R"(Major \(requiring I/O\) page faults: (\d+))"));
    } else {
        // RUSAGE_CHILDREN counts only children that have been waited for, so this must come after
        // waitForFinished. On Linux ru_maxrss is in KiB, like the figure from time.
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        peakKiB = usage.ru_maxrss;
        faults = usage.ru_minflt + usage.ru_majflt;
    }
    report("curl", size, ms, peakKiB, faults);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 256;
    const bool tls = argc > 2 && qstrcmp(argv[2], "--tls") == 0;
    if (tls) trustTestAuthority();
    // An argument that is not a number parses as 0 and is raised to 1 MiB here.
    const qint64 size = qMax<qint64>(mib, 1) * 1024 * 1024;

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("big.bin"));
    QFile sparse(source);
    // Resizing an empty file leaves a hole that reads as zeros, so on a file system with sparse
    // files the source costs hardly any disk space or disk reads.
    if (!sparse.open(QIODevice::WriteOnly) || !sparse.resize(size)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(source));
        return 1;
    }
    sparse.close();

    ServerThread served;
    if (!served.start([&source](FakeServer& server) { serveFile(server, source); },
                      tls ? FakeServer::Tls::Trusted : FakeServer::Tls::None))
        return 1;
    const QUrl url = served.server->url(QStringLiteral("/big.bin"));
    std::printf("%lld MiB from %s\n", static_cast<long long>(mib), qPrintable(url.toString()));

    // Runs before the hashing pass and curl, so that neither can raise this process's peak first.
    // Its file is then deleted, so the two copies never take up disk space together.
    const bool ours = downloadWithCartwheel(url, dir.filePath(QStringLiteral("ours.bin")), size);
    QFile::remove(dir.filePath(QStringLiteral("ours.bin")));
    reportHashingAlone(size);
    const bool theirs = downloadWithCurl(url, dir.filePath(QStringLiteral("curl.bin")), size);
    // curl has run even if the first download failed, so one failure does not hide the other's
    // figures.
    return ours && theirs ? 0 : 1;
}
