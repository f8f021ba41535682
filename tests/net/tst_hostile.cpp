// Hostile servers against every kind of request: the release list (read into memory) and a
// file download, answered directly or after a redirect, with a success, an authentication
// demand or a server error, whose body is endless, trickles, is a compression bomb or claims a
// terabyte. Each case runs in a child process of its own, with the server on a thread beside
// the request, so its peak memory, the time to its sentence, the sentence and its standard
// error are its own.

#include "support/FakeServer.h"
#include "support/Gzip.h"
#include "support/PeakMemory.h"
#include "support/RunTask.h"
#include "support/ServerThread.h"
#include "support/TestHome.h"

#include "errors/AppError.h"
#include "errors/FriendlyError.h"
#include "install/AresInstaller.h"
#include "net/FileDownloader.h"
#include "net/LowSpeedLimit.h"
#include "net/Requests.h"
#include "platform/ServiceAddresses.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

// bench_endless's goal for a whole process. AddressSanitizer's shadow memory and the freed
// blocks it holds back add their own hundred megabytes or so; an unbounded reply still goes far
// past four times the goal (it reached gigabytes).
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 kPeakGoalKiB = 4 * 80 * 1024;
#else
constexpr qint64 kPeakGoalKiB = 80 * 1024;
#endif
// The file download's own limit in these cases, and how slow it may be.
constexpr qint64 kFileLimit = 8 * 1024 * 1024;
constexpr LowSpeedLimit kFileLowSpeed{64 * 1024, std::chrono::milliseconds(1500)};
// The times the children are given for an error body and a whole in-memory reply.
constexpr int kErrorBodyMs = 2000;
constexpr int kInMemoryMs = 3000;

FakeServer::Response hostileBody(int status, const QString& body) {
    FakeServer::Response response;
    response.status = status;
    if (status == 401)
        response.headers.append(
            QPair<QByteArray, QByteArray>("WWW-Authenticate", "Basic realm=\"x\""));
    if (status == 407)
        response.headers.append(
            QPair<QByteArray, QByteArray>("Proxy-Authenticate", "Basic realm=\"x\""));
    if (body == u"endless") {
        response.generatedBytes = FakeServer::Response::kEndless;
        response.chunked = true;
        response.chunkSize = 256 * 1024;
    } else if (body == u"trickle") {
        // About 4 KB a second, without end.
        response.generatedBytes = FakeServer::Response::kEndless;
        response.chunked = true;
        response.chunkSize = 400;
        response.chunkDelayMs = 100;
    } else if (body == u"terabyte") {
        // A length no limit allows, and a body that ends long before it.
        response.body = QByteArray(4096, 'x');
        response.claimedLength = qint64(1) << 40;
    } else if (body == u"sized") {
        // A plain body with its length, more than the read buffer holds: Qt's network thread
        // may finish it before the cut at 64 KiB is handled.
        response.body = QByteArray(400 * 1000, 'x');
    } else {
        // 256 MB of zeros in a few hundred KB.
        response.body = gzipOfZeros(256 * 1024 * 1024);
        response.headers.append(QPair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
    }
    return response;
}

QString sentence(const std::exception_ptr& error, const QString& context) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception&) {
        return FriendlyError::make(std::current_exception(), context).message();
    }
}

// One case in this process: prints "peak-KiB milliseconds sentence".
int runCase(const QString& which) {
    const QStringList parts = which.split(u'/');
    if (parts.size() != 4) return 2;
    const QString& request = parts[0];
    const bool redirected = parts[1] == u"redirected";
    const int status = parts[2].toInt();
    const QString& body = parts[3];
    TestHome home;
    ServerThread serving;
    const QString path = request == u"release-list"
                             ? AresInstaller::latestURL(ReleaseSource::mac()).path()
                             : QStringLiteral("/asset");
    const FakeServer::Response answer = hostileBody(status, body);
    if (!serving.start([&](FakeServer& server) {
            if (redirected) {
                // The redirect's own body never ends either: only its headers count.
                FakeServer::Response hop =
                    FakeServer::redirect(server.url(QStringLiteral("/moved")));
                hop.generatedBytes = FakeServer::Response::kEndless;
                hop.chunked = true;
                server.on("GET", path, hop);
                server.on("GET", QStringLiteral("/moved"), answer);
            } else {
                server.on("GET", path, answer);
            }
        }))
        return 2;
    ServiceAddresses addresses = ServiceAddresses::defaults();
    addresses.githubApi = serving.server->url(QString()).adjusted(QUrl::RemovePath);
    ServiceAddresses::setCurrent(addresses);

    QElapsedTimer clock;
    clock.start();
    QString said = QStringLiteral("no error");
    if (request == u"release-list") {
        const auto run = runTask(
            AresInstaller::fetchLatest(ReleaseSource::mac(), makeCancelHandle()), kUntilDone);
        if (run.error) said = sentence(run.error, QStringLiteral("Checking for a newer Ares"));
    } else {
        FileDownloader downloader(home.path() + QStringLiteral("/file"), {});
        FileExpectation expected;
        expected.limit = {kFileLimit,
                          [](qint64) { return AppError(QStringLiteral("Too large.")); }};
        downloader.setExpectation(expected);
        TransferTuning tuning;
        tuning.lowSpeed = kFileLowSpeed;
        downloader.setTuning(tuning);
        const auto run =
            runTask(downloader.download(Requests::releaseArchive(serving.server->url(path)),
                                        makeCancelHandle()),
                    kUntilDone);
        if (run.error) said = sentence(run.error, QStringLiteral("Getting Ares"));
    }
    std::printf("%lld %lld %s\n", peakResidentKiB(), qint64(clock.elapsed()), qPrintable(said));
    return 0;
}

} // namespace

class TestHostile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    void boundedEverywhere_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("atLeastMs"); // a bound that is the behaviour: not before it
        const QString tooSlow =
            QStringLiteral("The server took too long to answer. Try again in a moment.");
        const QString unreadable = QStringLiteral("Could not read the Ares release list.");
        for (const char* request : {"release-list", "file"}) {
            const bool inMemory = QByteArray(request) == "release-list";
            for (const char* route : {"direct", "redirected"}) {
                for (const int status : {200, 401, 407, 503}) {
                    for (const char* body : {"endless", "trickle", "bomb", "terabyte"}) {
                        QString expected;
                        int atLeast = 0;
                        if (status != 200) {
                            expected = inMemory
                                           ? QStringLiteral("GitHub answered with error %1 "
                                                            "when asking for the latest Ares.")
                                                 .arg(status)
                                           : QStringLiteral("The server answered with error %1.")
                                                 .arg(status);
                        } else if (QByteArray(body) == "trickle") {
                            expected = tooSlow;
                            atLeast = inMemory ? kInMemoryMs : int(kFileLowSpeed.window.count());
                        } else {
                            expected = inMemory ? unreadable : QStringLiteral("Too large.");
                        }
                        if (status == 503 && QByteArray(body) == "trickle") atLeast = 0;
                        const QString which =
                            QStringLiteral("%1/%2/%3/%4").arg(request, route).arg(status).arg(body);
                        QTest::newRow(qPrintable(which)) << which << expected << atLeast;
                    }
                }
                const QString sized = QStringLiteral("%1/%2/503/sized").arg(request, route);
                QTest::newRow(qPrintable(sized))
                    << sized
                    << (inMemory ? QStringLiteral("GitHub answered with error 503 when asking "
                                                  "for the latest Ares.")
                                 : QStringLiteral("The server answered with error 503."))
                    << 0;
            }
        }
    }
    void boundedEverywhere() {
        QFETCH(QString, which);
        QFETCH(QString, expected);
        QFETCH(int, atLeastMs);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CARTWHEEL_TEST_ERROR_BODY_MS"), QString::number(kErrorBodyMs));
        env.insert(QStringLiteral("CARTWHEEL_TEST_IN_MEMORY_MS"), QString::number(kInMemoryMs));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--case"), which});
        QVERIFY(child.waitForFinished(-1));
        const QString err = QString::fromUtf8(child.readAllStandardError());
        const QStringList fields =
            QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u' ');
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(fields.size() >= 3, qPrintable(fields.join(u' ')));
        const qint64 peakKiB = fields[0].toLongLong();
        const qint64 ms = fields[1].toLongLong();
        const QString said = fields.mid(2).join(u' ');
        qInfo("%s: %.1f MiB, %lld ms, %s", qPrintable(which), peakKiB / 1024.0, ms,
              qPrintable(said));
        QCOMPARE(said, expected);
        QVERIFY2(peakKiB > 0 && peakKiB < kPeakGoalKiB, qPrintable(QString::number(peakKiB)));
        // A bound that is the behaviour holds, with a wide margin after it for a busy machine.
        QVERIFY2(ms >= atLeastMs * 9 / 10, qPrintable(QString::number(ms)));
        QVERIFY2(ms < qMax(atLeastMs, kErrorBodyMs) + 60'000, qPrintable(QString::number(ms)));
        QVERIFY2(err.isEmpty(), qPrintable(err)); // no warning of Qt's among our lines
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--case") == 0) {
        QCoreApplication app(argc, argv);
        useTestApplicationNames();
        return runCase(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestHostile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostile.moc"
