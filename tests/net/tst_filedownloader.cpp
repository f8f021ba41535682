/*
 * These tests run FileDownloader against small in-process HTTP and HTTPS servers and check what a
 * caller can see: the outcome, the file at the destination, the leftovers beside it, the digest
 * and the progress reports. Nearly all go through download(), which builds a request and a
 * downloader, runs the task to its end and gathers the results in a Run while the downloader is
 * still alive. A test first tells the server how to answer, puts an older file at the destination
 * if it wants to see it survive, then downloads and compares. Gates, stalls and drops in the
 * response fix where a transfer is interrupted, so that results don't depend on the speed of the
 * machine.
 */
#include "support/EventLoopChecker.h"
#include "support/ExpectPlatformError.h"
#include "support/FakeServer.h"
#include "support/Gzip.h"
#include "support/ReplyGate.h"
#include "support/RunTask.h"
#include "support/ServerThread.h"
#include "support/SomeBytes.h"
#include "support/TestHome.h"
#include "support/TestTls.h"

#include "errors/AppError.h"
#include "net/FileDownloader.h"
#include "platform/PlatformError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <zlib.h>

namespace {

// A file that can't be opened reads as empty, so a missing destination shows up as a mismatch
// wherever the expected bytes are not empty.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What one download left behind, copied out before the downloader goes, so that tests can examine
// it after the downloader's own clean-up has run.
struct Run {
    TaskOutcome<QString> outcome;
    // Pairs of bytes written so far and total expected, in the order reported. The total is -1
    // when the server announced no length.
    QList<QPair<qint64, qint64>> progress;
    // Stays empty when the expectation asked for no digest.
    QString sha256;
    QStringList folderAtEnd; // seen while the downloader still exists
    // Set only when a broken transfer left a start of the body that a later request can continue
    // from.
    std::optional<FileDownloader::KeptPart> kept;
};

using Prepare = std::function<void(QNetworkRequest&, FileDownloader&)>;

// Lower-case hex, the form in which the downloader reports its digest. acceptsExpectedFile turns
// it to upper case to show that an expected digest may be written either way.
QString sha256Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The CRC-32 that a kept part must carry. crc32_z takes a size_t length, where plain crc32 takes a
// narrower one, and 0 is the starting value of a fresh checksum.
quint32 crc32Of(const QByteArray& bytes) {
    return quint32(
        crc32_z(0, reinterpret_cast<const Bytef*>(bytes.constData()), size_t(bytes.size())));
}

} // namespace

// Qt Test runs a _data function before init(), so the _data functions here may use m_body but not
// m_dir or m_server, which exist only between init() and cleanup().
class TestFileDownloader : public QObject {
    Q_OBJECT
    TestHome m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeServer> m_server;
    // 307217 bytes, on purpose not a multiple of the 16 KiB chunk: 18 full chunks make 294912
    // bytes and a last one of 12305 follows, so a lost tail would be noticed.
    const QByteArray m_body = someBytes(300 * 1024 + 17);
    // Differs from m_body in length and content, so a comparison tells at once whether the
    // destination was replaced.
    const QByteArray m_oldContent = "the previous file";

    // The name is fixed here and doesn't come from the address, so requests for /file, /big or
    // /probe all end up in the same place.
    QString destination() const { return m_dir->filePath(QStringLiteral("game.z64")); }
    // Hidden entries are listed too, so a partial file can't escape the checks by having a name
    // that starts with a dot.
    QStringList folder() const {
        return QDir(m_dir->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Call this before download() in any test that ends in verifyFailedCleanly(), which expects
    // exactly this file to be there afterwards.
    void putOldDestination() {
        QFile file(destination());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_oldContent);
    }

    // The plain good answer, which tests then bend in one respect, such as its status, length or
    // headers. Sending it in 16 KiB chunks gives the progress thresholds of the tests something to
    // fall between.
    FakeServer::Response bodyResponse() const {
        FakeServer::Response response;
        response.body = m_body;
        response.chunkSize = 16 * 1024;
        return response;
    }

    // Holds `response` after `at` body bytes until the downloader has reported progress after
    // the hold was reached: the body arrives in at least two pieces, however fast the machine.
    static std::function<void(qint64)> inPieces(FakeServer::Response& response, qint64 at) {
        // Shared by the response and the returned callback, so the gate lives as long as either
        // needs it. The callback has to be passed to download() as onChunk, and the response
        // handed to the server only after this call; a held body whose gate nobody opens never
        // completes.
        auto gate = std::make_shared<ReplyGate>();
        response.gate = gate;
        response.holdAt = at;
        return [gate](qint64) {
            if (gate->reached()) gate->open();
        };
    }

    // Runs one download to the destination and returns once its task has ended. `onChunk` sees the
    // written count of each progress report, which is where tests cancel or open gates; `prepare`
    // has the last word on the request and the downloader before the start.
    Run download(const QUrl& url, int transferTimeoutMs = 0,
                 CancelHandle cancel = makeCancelHandle(), std::function<void(qint64)> onChunk = {},
                 Prepare prepare = {}) {
        Run run;
        QNetworkRequest request(url);
        request.setRawHeader("User-Agent", "CartwheelTests");
        // With 0 no time-out is set on the request, so a test that depends on one has to pass it.
        if (transferTimeoutMs > 0) request.setTransferTimeout(transferTimeoutMs);
        // The report is recorded before onChunk runs. A test that cancels from onChunk can
        // therefore count on run.progress holding the report that led to the cancel.
        FileDownloader downloader(destination(), [&run, onChunk](qint64 written, qint64 expected) {
            run.progress.append({written, expected});
            if (onChunk) onChunk(written);
        });
        // The digest is read whatever the test: a test that wants none sets its own expectation.
        FileExpectation wantsDigest;
        // setExpectation() replaces the whole expectation rather than adding to it. Because
        // `prepare` runs afterwards, a test that sets its own expectation loses this request for a
        // digest, which withoutHashingNoDigest relies on.
        wantsDigest.sha256Wanted = true;
        downloader.setExpectation(wantsDigest);
        if (prepare) prepare(request, downloader);
        run.outcome = runTask(downloader.download(request, cancel));
        // Digest, kept part and folder are read here, before the downloader is destroyed. A
        // partial file removed only by its destructor would still be in folderAtEnd and fail the
        // test.
        run.sha256 = downloader.sha256();
        run.kept = downloader.kept();
        run.folderAtEnd = folder();
        return run;
    }

    // A failed download leaves the folder as it was: the old destination, untouched, and
    // no partial file beside it.
    void verifyFailedCleanly(const Run& run) {
        // QVERIFY and QCOMPARE return only from this helper, not from the test that called it. A
        // failure is recorded all the same, and the caller goes on with its next statement.
        QVERIFY(run.outcome.finished);
        QVERIFY(run.outcome.error);
        QCOMPARE(run.folderAtEnd, QStringList{QStringLiteral("game.z64")});
        // Looked at a second time now that the downloader is gone, so that neither its end nor its
        // destructor may leave or remove anything.
        QCOMPARE(folder(), QStringList{QStringLiteral("game.z64")});
        QCOMPARE(readAll(destination()), m_oldContent);
    }
    // As a default argument, `at` takes the position of the calling test, so a wrong domain or
    // code is reported there and not in this helper.
    void verifyPlatformError(const Run& run, const QString& domain, int code,
                             const std::source_location& at = std::source_location::current()) {
        verifyFailedCleanly(run);
        expectPlatformError(run.outcome, domain, code, at);
    }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        // The trusted row of https() and the HTTPS-to-HTTP redirect need this: their servers
        // present a certificate of the test authority, and the handshake has to succeed before
        // there is anything to test.
        trustTestAuthority();
    }
    // Runs before each data row as well, so each row starts with an empty folder and a server that
    // has seen no requests. Tests that count requests or list the folder depend on that.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->start());
    }
    void cleanup() {
        m_server.reset();
        m_dir.reset();
    }

    void downloadsWithAndWithoutLength_data() {
        QTest::addColumn<bool>("announceLength");
        QTest::addRow("Content-Length") << true;
        QTest::addRow("until close") << false;
    }
    void downloadsWithAndWithoutLength() {
        QFETCH(bool, announceLength);
        FakeServer::Response response = bodyResponse();
        response.sendContentLength = announceLength;
        // Holds the body at byte 153608, half of 307217. Without the pause a fast machine could
        // deliver everything in one report, and the check for more than one report would fail by
        // chance.
        const auto openWhenReported = inPieces(response, m_body.size() / 2);
        // The server matches on the path alone; the query that download() adds below plays no part
        // in finding the response.
        m_server->on("GET", "/file/7", response);
        putOldDestination();

        const Run run = download(m_server->url("/file/7?source=game_download"), 0,
                                 makeCancelHandle(), openWhenReported);
        QVERIFY(!run.outcome.error);
        QCOMPARE(*run.outcome.value, destination());
        QCOMPARE(run.folderAtEnd, QStringList{QStringLiteral("game.z64")});
        QCOMPARE(readAll(destination()), m_body);
        QCOMPARE(run.sha256,
                 QString::fromLatin1(
                     QCryptographicHash::hash(m_body, QCryptographicHash::Sha256).toHex()));

        QVERIFY(run.progress.size() > 1);
        // Without a Content-Length the total stays unknown, and each report says so with -1, the
        // last one included.
        const qint64 expected = announceLength ? m_body.size() : -1;
        qint64 previous = 0;
        for (const auto& [written, total] : run.progress) {
            // Strictly greater: a report that brings no new bytes counts as a failure, and so does
            // a first report of 0.
            QVERIFY(written > previous);
            QCOMPARE(total, expected);
            previous = written;
        }
        QCOMPARE(previous, qint64(m_body.size()));
        QCOMPARE(m_server->requests().value(0).header("user-agent"), QByteArray("CartwheelTests"));
    }

    void statuses_data() {
        // The rows sit on both sides of each border: 199 and 300 are just outside the accepted
        // range, 200 and 299 just inside.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("199") << 199 << false;
        QTest::addRow("200") << 200 << true;
        QTest::addRow("299") << 299 << true;
        QTest::addRow("300") << 300 << false;
        QTest::addRow("404") << 404 << false;
        QTest::addRow("500") << 500 << false;
    }
    void statuses() {
        QFETCH(int, status);
        QFETCH(bool, accepted);
        FakeServer::Response response = bodyResponse();
        response.status = status;
        m_server->on("GET", "/file", response);
        putOldDestination();
        // The %20 is there for the error details below, which must give the address in its encoded
        // form; a decoded address would show a space and differ.
        const QUrl url = m_server->url("/file?a=1&b=%20x");

        const Run run = download(url);
        if (accepted) {
            QVERIFY(!run.outcome.error);
            QCOMPARE(readAll(destination()), m_body);
            // The old file was replaced, not joined by a second one.
            QCOMPARE(run.folderAtEnd.size(), 1);
            return;
        }
        verifyFailedCleanly(run);
        if (status < 200) {
            // An interim status is no answer: what follows it is no answer either.
            expectPlatformError(run.outcome, ErrorDomain::url, UrlError::badServerResponse);
            return;
        }
        // From 300 up the answer is a real one, so the error is the user-facing AppError with the
        // status in its text, and not a platform error.
        const auto error = run.outcome.errorAs<AppError>();
        QVERIFY2(error, "expected an AppError");
        QCOMPARE(error->message(),
                 QStringLiteral("The server answered with error %1.").arg(status));
        QCOMPARE(error->details(), url.toString(QUrl::FullyEncoded));
    }

    void redirectAcrossServers_data() {
        QTest::addColumn<int>("finalStatus");
        QTest::addRow("found") << 200;
        QTest::addRow("missing") << 404;
    }
    void redirectAcrossServers() {
        QFETCH(int, finalStatus);
        // A second server on its own port makes this a redirect between origins. It then redirects
        // once more within itself, so the download passes three addresses.
        FakeServer files;
        QVERIFY(files.start());
        FakeServer::Response final = bodyResponse();
        final.status = finalStatus;
        files.on("GET", "/hop", FakeServer::redirect(files.url("/store/game.z64"), 301));
        files.on("GET", "/store/game.z64", final);
        m_server->on("GET", "/start", FakeServer::redirect(files.url("/hop?token=1")));
        putOldDestination();

        const QUrl start = m_server->url("/start");
        const Run run = download(start);
        // One request for /hop and one for the file. The next check shows that the query of the
        // redirect target arrives unchanged.
        QCOMPARE(files.requests().size(), 2);
        QCOMPARE(files.requests().value(0).target, QByteArray("/hop?token=1"));
        if (finalStatus == 200) {
            QVERIFY(!run.outcome.error);
            QCOMPARE(readAll(destination()), m_body);
            return;
        }
        verifyFailedCleanly(run);
        const auto error = run.outcome.errorAs<AppError>();
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("The server answered with error 404."));
        QCOMPARE(error->details(), start.toString()); // the address asked for, not the last hop
    }

    // Strict where strictness keeps a wrong file out: two lengths, a compressed answer (asked
    // for plainly, unpacked all the same, its digest taken of the unpacked bytes), too many
    // hops, a hop to another scheme.
    void strictAnswers_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("urlError"); // 0: the download succeeds
        QTest::newRow("two different lengths") << "lengths differ" << UrlError::badServerResponse;
        QTest::newRow("the same length twice") << "lengths agree" << 0;
        QTest::newRow("gzip although asked for the file as it is") << "gzip" << 0;
        QTest::newRow("damaged gzip") << "damaged gzip" << UrlError::badServerResponse;
        QTest::newRow("gzip cut short") << "gzip cut short" << UrlError::badServerResponse;
        QTest::newRow("an encoding nobody knows") << "br" << UrlError::badServerResponse;
        QTest::newRow("redirects without end") << "loop" << UrlError::httpTooManyRedirects;
        QTest::newRow("a hop to another scheme") << "ftp" << UrlError::unsupportedURL;
    }
    void strictAnswers() {
        QFETCH(QString, kind);
        QFETCH(int, urlError);
        FakeServer::Response response = bodyResponse();
        if (kind.startsWith(u"lengths")) {
            response.sendContentLength = false;
            // Qt would take the first, shorter one and keep a file one byte short.
            const QByteArray real = QByteArray::number(m_body.size());
            // For the differing case the headers say 307216 first and 307217 second, while the
            // body has 307217 bytes. When both say 307217 the repetition does no harm and the
            // download must succeed.
            const QByteArray first =
                kind == u"lengths agree" ? real : QByteArray::number(m_body.size() - 1);
            response.headers = {{"Content-Length", first}, {"Content-Length", real}};
        } else if (kind.contains(u"gzip") || kind == u"br") {
            // The "br" row sends gzip bytes as well. Only the name of the encoding matters there,
            // since it must be refused by name.
            response.body = kind == u"damaged gzip" ? damagedGzip() : gzipOf(m_body);
            // Takes away the 8-byte gzip trailer, which holds the checksum and length, and the end
            // of the compressed data before it. What has been unpacked so far may be right, yet it
            // must not pass as a whole file.
            if (kind == u"gzip cut short") response.body.chop(100);
            response.headers = {{"Content-Encoding", kind == u"br" ? "br" : "gzip"}};
        } else if (kind == u"loop") {
            // Redirects to its own address, so following it never ends by itself and only the
            // limit on hops stops it.
            response = FakeServer::redirect(m_server->url("/file"));
        } else {
            response = FakeServer::redirect(QUrl(QStringLiteral("ftp://127.0.0.1/file")));
        }
        m_server->on("GET", "/file", response);
        putOldDestination();
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(m_body, QCryptographicHash::Sha256).toHex());
        const Run run = download(
            m_server->url("/file"), 0, makeCancelHandle(), {},
            [&digest](QNetworkRequest&, FileDownloader& downloader) {
                FileExpectation expected;
                // The digest expected is that of the plain body. For the gzip row this fails with
                // "mismatch" if the compressed bytes are hashed instead of the unpacked ones.
                expected.digest = {digest, [] { return AppError(QStringLiteral("mismatch")); }};
                downloader.setExpectation(expected);
            });
        QVERIFY(!m_server->requests().isEmpty());
        QCOMPARE(m_server->requests().first().header("accept-encoding"), QByteArray("identity"));
        if (urlError == 0) {
            QVERIFY(!run.outcome.error);
            QCOMPARE(readAll(destination()), m_body);
            QCOMPARE(run.sha256, digest);
            return;
        }
        verifyFailedCleanly(run);
        expectPlatformError(run.outcome, ErrorDomain::url, urlError);
    }

    // Headers that never end: the request's time-out ends it, and nothing of Qt's reaches
    // standard error.
    void headersThatNeverEndTimeOutQuietly() {
        FakeServer::Response response = bodyResponse();
        response.headersNeverEnd = true;
        m_server->on("GET", "/file", response);
        putOldDestination();
        // Has to come before the download: from here to the end of this test any warning, whatever
        // its text, is a failure.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        const Run run = download(m_server->url("/file"), 300);
        verifyFailedCleanly(run);
        expectPlatformError(run.outcome, ErrorDomain::url, UrlError::timedOut);
    }

    void localFileHasNoStatus() {
        // The source sits beside the destination in the same folder, which is why this test
        // compares contents only and doesn't list the folder. A file address has no HTTP status,
        // and its absence must not be taken for a bad answer.
        const QString source = m_dir->filePath(QStringLiteral("source.bin"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_body);
        file.close();
        const Run run = download(QUrl::fromLocalFile(source));
        QVERIFY(!run.outcome.error);
        QCOMPARE(readAll(destination()), m_body);
    }

    void droppedConnectionFails() {
        FakeServer::Response response = bodyResponse();
        // The connection closes after 102400 of the announced 307217 bytes, so the shortfall is
        // known.
        response.dropAfter = 100 * 1024;
        m_server->on("GET", "/file", response);
        putOldDestination();
        verifyPlatformError(download(m_server->url("/file")), ErrorDomain::url,
                            UrlError::networkConnectionLost);
    }

    void droppedConnectionWithoutLengthIsComplete() {
        // Without a length, the close is the end of the body: there is nothing to check against.
        FakeServer::Response response = bodyResponse();
        response.sendContentLength = false;
        // The server sends all it has and closes. The bytes match those of the dropped connection
        // above; only the missing length turns the same close into a success.
        response.body = m_body.left(100 * 1024);
        m_server->on("GET", "/file", response);
        const Run run = download(m_server->url("/file"));
        QVERIFY(!run.outcome.error);
        QCOMPARE(readAll(destination()), response.body);
    }

    void stalledServerTimesOut() {
        FakeServer::Response response = bodyResponse();
        response.stallAfter = 64 * 1024;
        m_server->on("GET", "/file", response);
        putOldDestination();
        QElapsedTimer clock;
        clock.start();
        const Run run = download(m_server->url("/file"), 1500);
        const qint64 elapsed = clock.elapsed();
        verifyPlatformError(run, ErrorDomain::url, UrlError::timedOut);
        // The lower bound leaves 100 ms of room below the 1500 ms limit for timers that fire a
        // little early. The upper one is wide, so that a loaded machine still passes while a
        // time-out that never fires doesn't.
        QVERIFY2(elapsed >= 1400 && elapsed < 15000, qPrintable(QString::number(elapsed)));
        QVERIFY(!run.progress.isEmpty()); // it did receive the first part
    }

    void cancelBeforeStart() {
        m_server->on("GET", "/file", bodyResponse());
        putOldDestination();
        auto cancel = makeCancelHandle();
        // Cancelled before download() is even called, so the transfer must end without a request
        // leaving.
        cancel->cancel();
        const Run run = download(m_server->url("/file"), 0, cancel);
        verifyPlatformError(run, ErrorDomain::url, UrlError::cancelled);
        // A request of the cancelled download would have come in before this one.
        m_server->on("GET", "/probe", FakeServer::Response{.body = "here"});
        // The probe goes to the same server over the same path through the code, so once it has
        // been answered, an earlier request would be in the list as well. The single entry must be
        // the probe.
        QVERIFY(!download(m_server->url("/probe")).outcome.error);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().path, QByteArray("/probe"));
    }

    void cancelMidBody() {
        FakeServer::Response response = bodyResponse();
        response.gate = std::make_shared<ReplyGate>(); // shut: the body never completes
        // The hold lies beyond the 32 KiB at which the callback cancels. The first two 16 KiB
        // chunks are enough to reach that point, and the remaining 241681 bytes stay behind the
        // gate.
        response.holdAt = 64 * 1024;
        m_server->on("GET", "/file", response);
        putOldDestination();
        auto cancel = makeCancelHandle();
        const Run run = download(m_server->url("/file"), 0, cancel, [cancel](qint64 written) {
            if (written >= 32 * 1024) cancel->cancel();
        });
        verifyPlatformError(run, ErrorDomain::url, UrlError::cancelled);
        QVERIFY(run.progress.last().first < m_body.size());
    }

    // An endless body sent from a thread of its own as fast as it goes: an event posted in
    // the middle of the transfer is handed over while the transfer still runs.
    void theEventLoopTurnsDuringALargeDownload() {
        ServerThread endless;
        QVERIFY(endless.start([](FakeServer& server) {
            FakeServer::Response response;
            response.generatedBytes = FakeServer::Response::kEndless;
            response.sendContentLength = false; // no size to refuse up front
            server.on("GET", "/big", response);
        }));
        putOldDestination();
        auto cancel = makeCancelHandle();
        std::unique_ptr<EventLoopChecker> loop;
        // -1 until the event arrives. Any written count is greater than that, so the cancel below
        // also has to ask whether the event was delivered.
        qint64 atDelivery = -1;
        qint64 last = 0;
        const Run run = download(endless.server->url("/big"), 0, cancel, [&](qint64 written) {
            last = written;
            if (!loop && written >= 8 * 1024 * 1024)
                loop = std::make_unique<EventLoopChecker>([&] {
                    // Runs when the posted event is delivered. It notes how far the transfer had
                    // come and answers whether it was still going on; once cancelled it no longer
                    // counts as running.
                    atDelivery = last;
                    return !cancel->isCancelled();
                });
            // Bytes after the event's delivery show the transfer went on past it.
            if (loop && loop->delivered() && written > atDelivery) cancel->cancel();
        });
        // If the progress reports never let the event loop turn, the event would never be
        // delivered and the cancel never come, because the body has no end.
        QVERIFY(loop && loop->deliveredWhileOutstanding());
        verifyPlatformError(run, ErrorDomain::url, UrlError::cancelled);
        QVERIFY(last > atDelivery);
    }

    void writeFailureAbortsTheDownload() {
        // A file-size limit makes write() fail like a full disk would, at a chosen offset.
        m_server->on("GET", "/file", bodyResponse());
        putOldDestination();
        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        // Going past the limit raises SIGXFSZ, which by default ends the process. It has to be
        // ignored before the limit is set, so that write() fails with an error instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // Only the soft limit is lowered. The hard one stays, so the process may raise the soft
        // limit again without special rights.
        limited.rlim_cur = 64 * 1024;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
        const Run run = download(m_server->url("/file"));
        // Restored before any check, because a failing check returns from the test and would leave
        // the rest of the run with a 64 KiB limit on every file it writes. The limit goes before
        // the signal handler comes back.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        verifyPlatformError(run, ErrorDomain::cocoa, CocoaError::fileWriteUnknown);
        const auto error = run.outcome.errorAs<PlatformError>();
        QVERIFY2(error->description().contains(QStringLiteral("\u201Cgame.z64\u201D")),
                 qPrintable(error->description()));
        // Progress counts bytes that reached the file, not bytes received, so no report may go
        // past the 65536 that could be written.
        for (const auto& [written, total] : run.progress)
            QVERIFY(written <= 64 * 1024);
    }

    void missingFolderFailsBeforeAsking() {
        m_server->on("GET", "/file", bodyResponse());
        // Built directly, because download() always aims at the usual destination, whose folder
        // exists. The empty second argument means that nobody listens for progress.
        FileDownloader downloader(m_dir->filePath(QStringLiteral("absent/game.z64")), {});
        const auto outcome = runTask(
            downloader.download(QNetworkRequest(m_server->url("/file")), makeCancelHandle()));
        QVERIFY(expectPlatformError(outcome, ErrorDomain::cocoa, CocoaError::fileNoSuchFile));
        // The folder is checked before anything is sent: a server that would have answered well
        // was never asked.
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(folder().isEmpty());
    }

    void destinationThatCannotBeReplaced() {
        m_server->on("GET", "/file", bodyResponse());
        // A folder with something in it stands where the file should go, and a rename can't
        // replace that. The download itself succeeds and only the last step fails.
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("game.z64/inside")));
        const Run run = download(m_server->url("/file"));
        QVERIFY(
            expectPlatformError(run.outcome, ErrorDomain::cocoa, CocoaError::fileWriteFileExists));
        // The partial file must be gone and the folder in the way must be untouched, contents
        // included.
        QCOMPARE(run.folderAtEnd, QStringList{QStringLiteral("game.z64")});
        QVERIFY(QFileInfo(destination() + QStringLiteral("/inside")).isDir());
    }

    // Callers keep the downloader in their coroutine and drop it as soon as download() ends,
    // still inside the resumption; that must not pull the reply out from under Qt.
    void droppedAsSoonAsItEnds_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("cancelMidway");
        QTest::addRow("success") << 200 << false;
        QTest::addRow("error status") << 404 << false;
        QTest::addRow("cancelled") << 200 << true;
    }
    void droppedAsSoonAsItEnds() {
        QFETCH(int, status);
        QFETCH(bool, cancelMidway);
        FakeServer::Response response = bodyResponse();
        response.status = status;
        if (cancelMidway) { // a shut gate past the cancel: the body never completes
            response.gate = std::make_shared<ReplyGate>();
            response.holdAt = 64 * 1024;
        }
        m_server->on("GET", "/file", response);
        // The parameters are taken by value, so that they live in the coroutine's own frame. The
        // lambda captures nothing, and the downloader is a local that dies as soon as the
        // co_return has its result.
        auto scoped = [](QString destination, QUrl url, bool cancelMidway) -> QCoro::Task<QString> {
            auto cancel = makeCancelHandle();
            FileDownloader downloader(destination, [cancel, cancelMidway](qint64 written, qint64) {
                if (cancelMidway && written >= 32 * 1024) cancel->cancel();
            });
            co_return co_await downloader.download(QNetworkRequest(url), cancel);
        };
        const auto outcome = runTask(scoped(destination(), m_server->url("/file"), cancelMidway));
        QVERIFY(outcome.finished);
        // Of the three rows only "success" may end without an error: 404 fails by its status, and
        // the last row by its cancel.
        QCOMPARE(!outcome.error, status == 200 && !cancelMidway);
        // Pending deleteLater calls run now, while the test still watches.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // No older file was put there, so a failure must leave the folder empty and a success
        // exactly one file.
        QCOMPARE(folder().size(), outcome.error ? 0 : 1);
    }

    void https_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addRow("test authority") << true;
        QTest::addRow("self-signed") << false;
    }
    void https() {
        QFETCH(bool, trusted);
        FakeServer secure;
        QVERIFY(secure.start(trusted ? FakeServer::Tls::Trusted : FakeServer::Tls::Untrusted));
        secure.on("GET", "/file", bodyResponse());
        putOldDestination();
        const Run run = download(secure.url("/file"));
        if (trusted) {
            QVERIFY(!run.outcome.error);
            QCOMPARE(readAll(destination()), m_body);
            return;
        }
        verifyPlatformError(run, ErrorDomain::url, UrlError::secureConnectionFailed);
        // The certificate is refused during the handshake, before any HTTP is spoken, so the
        // server sees no request at all.
        QVERIFY(secure.requests().isEmpty());
    }

    // A body may not pass its limit: the download stops at the first chunk past it (or before
    // the first byte when the announced length is past it), writes nothing that goes beyond it
    // and leaves nothing behind.
    void sizeLimitStopsAtOnce_data() {
        QTest::addColumn<qint64>("generated");
        QTest::addColumn<qint64>("claimed");
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<qint64>("reported"); // -1: what arrived, just past the limit
        const qint64 endless = FakeServer::Response::kEndless;
        QTest::addRow("endless body, no length") << endless << qint64(-1) << false << qint64(-1);
        QTest::addRow("body past the limit, no length")
            << qint64(400'000) << qint64(-1) << false << qint64(-1);
        QTest::addRow("huge Content-Length")
            << endless << qint64(1'000'000'000'000'000) << true << qint64(1'000'000'000'000'000);
        // One byte past the limit of 40000. No length is claimed apart from the body, so the 40001
        // announced is the real size.
        QTest::addRow("Content-Length past the limit")
            << qint64(40'001) << qint64(-1) << true << qint64(40'001);
    }
    void sizeLimitStopsAtOnce() {
        QFETCH(qint64, generated);
        QFETCH(qint64, claimed);
        QFETCH(bool, withLength);
        QFETCH(qint64, reported);
        // With 16 KiB chunks the limit is passed within the third: two make 32768 bytes, three
        // 49152.
        constexpr qint64 limit = 40'000;
        FakeServer::Response response;
        response.generatedBytes = generated;
        response.claimedLength = claimed;
        response.sendContentLength = withLength;
        response.chunkSize = 16 * 1024;
        m_server->on("GET", "/file", response);
        putOldDestination();
        const Run run = download(
            m_server->url("/file"), 0, makeCancelHandle(), {},
            [](QNetworkRequest&, FileDownloader& downloader) {
                // The limit's callback makes the error and puts the byte count it was given into
                // the message, so that the test can read the number back below.
                downloader.setExpectation(
                    {.limit = FileExpectation::SizeLimit{
                         limit, [](qint64 bytes) { return AppError(QString::number(bytes)); }}});
            });
        verifyFailedCleanly(run);
        const auto error = run.outcome.errorAs<AppError>();
        QVERIFY2(error, "expected the caller's size error");
        const qint64 bytes = error->message().toLongLong();
        // An announced length is known before the body, so the error must name exactly that
        // length. Without one the count depends on how much had arrived when the limit was
        // noticed, and only a range can be checked.
        if (reported >= 0) {
            QCOMPARE(bytes, reported);
            for (const auto& [written, expected] : run.progress)
                QCOMPARE(written, 0); // refused before a byte was written
        } else {
            // Stopped at the chunk that passed the limit, not when the server gave up.
            QVERIFY2(bytes > limit && bytes <= limit + 4 * 1024 * 1024,
                     qPrintable(error->message()));
            for (const auto& [written, expected] : run.progress)
                QVERIFY(written <= limit);
        }
    }

    // An announced length larger than the volume's free space is refused before writing.
    void announcedLengthPastFreeSpace() {
        FakeServer::Response response;
        response.generatedBytes = FakeServer::Response::kEndless;
        // 2^60 bytes is more than a volume will have free. No size limit is set, so free space is
        // the only thing that can refuse it up front.
        response.claimedLength = qint64(1) << 60;
        m_server->on("GET", "/file", response);
        putOldDestination();
        const Run run = download(m_server->url("/file"));
        verifyPlatformError(run, ErrorDomain::cocoa, CocoaError::fileWriteOutOfSpace);
        for (const auto& [written, expected] : run.progress)
            QCOMPARE(written, 0);
    }

    // The body of an error answer is never counted against the file's limit.
    void errorPageIsNotTheFile() {
        FakeServer::Response response;
        response.status = 404;
        // Two hundred times the limit of 1000 set below. If the error page were measured against
        // it, the caller would be told "too large" and never learn of the 404.
        response.generatedBytes = 200'000;
        m_server->on("GET", "/file", response);
        const Run run = download(m_server->url("/file"), 0, makeCancelHandle(), {},
                                 [](QNetworkRequest&, FileDownloader& downloader) {
                                     downloader.setExpectation(
                                         {.limit = FileExpectation::SizeLimit{
                                              1000, [](qint64) { return AppError("too large"); }}});
                                 });
        const auto error = run.outcome.errorAs<AppError>();
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("The server answered with error 404."));
    }

    // A complete file that is not what the caller expects never takes the destination's place:
    // the caller's error, an earlier destination untouched or none at all, no part file, and
    // nothing kept to resume from.
    void refusesUnexpectedFileBeforeCommit_data() {
        QTest::addColumn<QString>("check");
        QTest::addColumn<bool>("earlierFile");
        QTest::addColumn<QString>("message");
        // Goes into the text expected from the size check, which reports the size it got, 307217,
        // and not the 307218 it asked for.
        const qint64 size = m_body.size();
        QTest::addRow("shorter than expected") << "size" << true << QString("size %1").arg(size);
        QTest::addRow("other digest") << "digest" << false << "digest";
        QTest::addRow("content refused") << "content" << true << "content";
        QTest::addRow("content refused, none before") << "content" << false << "content";
    }
    void refusesUnexpectedFileBeforeCommit() {
        QFETCH(QString, check);
        QFETCH(bool, earlierFile);
        QFETCH(QString, message);
        FakeServer::Response response = bodyResponse();
        // A validator, together with the resume settings below, makes this a transfer that could
        // be kept. Without them the check that nothing was kept would prove nothing.
        response.headers.append({QByteArray("ETag"), QByteArray("\"v1\"")});
        m_server->on("GET", "/file", response);
        if (earlierFile) putOldDestination();
        QByteArray checked;
        const QString keptPath = m_dir->filePath(QStringLiteral("kept.part"));
        const Run run = download(
            m_server->url("/file"), 0, makeCancelHandle(), {},
            [&](QNetworkRequest&, FileDownloader& downloader) {
                downloader.setResume({qint64(m_body.size()), 1, keptPath, std::nullopt});
                FileExpectation expected;
                if (check == "size")
                    expected.size = {m_body.size() + 1, [](qint64 got) {
                                         return AppError(QString("size %1").arg(got));
                                     }};
                if (check == "digest")
                    expected.digest = {sha256Of("other bytes"), [] { return AppError("digest"); }};
                if (check == "content") {
                    // Called with the path of the finished but not yet moved file. Reading it here
                    // shows that it is complete at that moment, and throwing is how a caller
                    // refuses it.
                    expected.content = [&checked](const QString& path) {
                        checked = readAll(path);
                        throw AppError("content");
                    };
                }
                downloader.setExpectation(std::move(expected));
            });
        QVERIFY(run.outcome.finished);
        const auto error = run.outcome.errorAs<AppError>();
        QVERIFY2(error, "expected the caller's error");
        QCOMPARE(error->message(), message);
        QVERIFY(!run.kept);
        if (check == "content") QCOMPARE(checked, m_body); // the whole file, before it moved
        if (earlierFile) {
            // This also shows that no kept.part exists, since the folder may hold nothing except
            // the old file.
            verifyFailedCleanly(run);
        } else {
            QCOMPARE(run.folderAtEnd, QStringList());
            QCOMPARE(folder(), QStringList());
        }
    }

    // A file that passes every check takes its place; the digest may be in upper case, and an
    // expected digest is computed without being asked for.
    void acceptsExpectedFile() {
        m_server->on("GET", "/file", bodyResponse());
        putOldDestination();
        int contentChecks = 0;
        const Run run = download(
            m_server->url("/file"), 0, makeCancelHandle(), {},
            [&](QNetworkRequest&, FileDownloader& downloader) {
                FileExpectation expected;
                // The limit equals the size of the body exactly, so it is the largest size allowed
                // and not the first one refused.
                expected.limit = {m_body.size(), [](qint64) { return AppError("limit"); }};
                expected.size = {m_body.size(), [](qint64) { return AppError("size"); }};
                // Replaces the default expectation of download(), and sha256Wanted is not set
                // again; the digest checked below is there because this one needed it.
                expected.digest = {sha256Of(m_body).toUpper(), [] { return AppError("digest"); }};
                expected.content = [&contentChecks](const QString&) { ++contentChecks; };
                downloader.setExpectation(std::move(expected));
            });
        QVERIFY(!run.outcome.error);
        QCOMPARE(readAll(destination()), m_body);
        QCOMPARE(run.sha256, sha256Of(m_body));
        // The content check must run, and only once, even though size and digest have already
        // passed.
        QCOMPARE(contentChecks, 1);
        QCOMPARE(run.folderAtEnd, QStringList{QStringLiteral("game.z64")});
    }

    void withoutHashingNoDigest() {
        m_server->on("GET", "/file", bodyResponse());
        const Run run = download(
            m_server->url("/file"), 0, makeCancelHandle(), {},
            [](QNetworkRequest&, FileDownloader& downloader) { downloader.setExpectation({}); });
        QVERIFY(!run.outcome.error);
        QCOMPARE(readAll(destination()), m_body);
        QVERIFY(run.sha256.isEmpty());
    }

    // A trickle that never pauses long enough for the inactivity time-out still times out. The
    // limit is the behaviour under test, so the trickle runs on a clock: 200 B/s against the
    // limit's 1000, with gaps of 50 ms against the 5 s of inactivity; load only slows it more.
    void dripFeedTimesOut() {
        FakeServer::Response response = bodyResponse();
        // At 10 bytes every 50 ms the body would need more than 25 minutes, so the test can only
        // end by the low-speed rule.
        response.chunkSize = 10;
        response.chunkDelayMs = 50;
        m_server->on("GET", "/file", response);
        putOldDestination();
        const Run run = download(m_server->url("/file"), 5000, makeCancelHandle(), {},
                                 [](QNetworkRequest&, FileDownloader& downloader) {
                                     TransferTuning tuning;
                                     // In 600 ms the trickle brings about 120 bytes, where 1000
                                     // B/s would bring 600.
                                     tuning.lowSpeed = {1000, std::chrono::milliseconds(600)};
                                     downloader.setTuning(tuning);
                                 });
        verifyPlatformError(run, ErrorDomain::url, UrlError::timedOut);
    }

    // The kept start of the body, and how the server answers a request for the rest.
    void resumes_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("continues");
        // How many requests the server sees. Only the wrong Content-Range costs a second one: a
        // 200 already carries the whole body, while a 206 that can't be used has to be asked for
        // again without a range.
        QTest::addColumn<int>("requests");
        QTest::addRow("206 for the rest") << "honours range" << true << 1;
        QTest::addRow("200 ignores the range") << "ignores range" << false << 1;
        QTest::addRow("wrong Content-Range") << "wrong range" << false << 2;
        QTest::addRow("changed ETag") << "changed etag" << false << 1;
    }
    void resumes() {
        QFETCH(QString, server);
        QFETCH(bool, continues);
        QFETCH(int, requests);
        const qint64 keptBytes = 100 * 1024;
        const qint64 size = m_body.size();
        const QByteArray etag = server == "changed etag" ? "\"v2\"" : "\"v1\"";
        // Each body holds half way into the kept bytes until the downloader has reported: a
        // first report of a body from the start stays below them.
        const auto pieces = std::make_shared<ReplyGate>();
        // Answers by looking at each request, because the same address may be asked twice: first
        // for the rest of the file, then for all of it.
        m_server->on("GET", "/file", [=, this](const FakeServer::Request& request) {
            FakeServer::Response response = bodyResponse();
            response.gate = pieces;
            response.holdAt = keptBytes / 2;
            response.headers.append({QByteArray("ETag"), etag});
            const QByteArray range = request.header("range");
            // If-Range asks for the rest only while the file is unchanged. With "v2" on the server
            // the kept "v1" doesn't match, so the answer is the whole file with status 200.
            const bool rangeApplies = !range.isEmpty() && request.header("if-range") == etag;
            if (server == "ignores range" || !rangeApplies) return response;
            // Cuts the number out of "bytes=102400-": "bytes=" is 6 characters and the dash is at
            // index 12, so 6 characters from position 6 give 102400.
            const qint64 from = range.mid(6, range.indexOf('-') - 6).toLongLong();
            response.status = 206;
            response.body = m_body.mid(from);
            // For the good case the header reads "bytes 102400-307216/307217", the last position
            // being one less than the size. The wrong one claims a total of 307218, which
            // contradicts the size the caller gave.
            const qint64 total = server == "wrong range" ? size + 1 : size;
            response.headers.append(
                {QByteArray("Content-Range"), "bytes " + QByteArray::number(from) + '-' +
                                                  QByteArray::number(size - 1) + '/' +
                                                  QByteArray::number(total)});
            return response;
        });
        // A true start of the body where it should continue; other bytes where it must not
        // be used, so that a byte-identical result proves they were dropped.
        const QString keptPath = m_dir->filePath(QStringLiteral("kept.part"));
        QFile kept(keptPath);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write(continues ? m_body.left(keptBytes) : QByteArray(keptBytes, '#'));
        kept.close();

        const Run run = download(
            m_server->url("/file"), 0, makeCancelHandle(),
            [pieces](qint64) {
                if (pieces->reached()) pieces->open();
            },
            [&](QNetworkRequest&, FileDownloader& downloader) {
                // Tells the downloader what an earlier attempt left: 102400 bytes in kept.part,
                // belonging to the version "v1". The first request must carry both facts, as its
                // Range and If-Range headers.
                downloader.setResume(
                    {size, 1, keptPath, FileDownloader::KeptPart{keptBytes, "\"v1\""}});
            });
        QVERIFY(!run.outcome.error);
        QCOMPARE(readAll(destination()), m_body);
        // The digest covers the whole file, so for a continued download the kept bytes have to be
        // hashed along with the new ones.
        QCOMPARE(run.sha256, sha256Of(m_body));
        QVERIFY(!QFile::exists(keptPath));
        QCOMPARE(run.folderAtEnd, QStringList{QStringLiteral("game.z64")});
        const auto received = m_server->requests();
        QCOMPARE(received.size(), requests);
        QCOMPARE(received.first().header("range"), "bytes=" + QByteArray::number(keptBytes) + '-');
        QCOMPARE(received.first().header("if-range"), QByteArray("\"v1\""));
        // With one request, first and last are the same and it carries the range. With two, the
        // second must ask for the whole file.
        QVERIFY(received.last().header("range").isEmpty() == (requests == 2));
        // Progress counts the whole file: it starts at the kept bytes only when it continues.
        QVERIFY(!run.progress.isEmpty());
        // A continued download reports at least 102400 at once. One from the start is held at
        // 51200, so its first report can't reach that.
        QCOMPARE(run.progress.first().first >= keptBytes, continues);
        // The total is the size of the file even when the 206 body has only 204817 bytes.
        QCOMPARE(run.progress.last(), qMakePair(size, size));
    }

    // A transfer that breaks off keeps what came; a cancel or an error status keeps nothing.
    void brokenTransferIsKept_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("keeps");
        QTest::addRow("dropped") << "drop" << true;
        QTest::addRow("cancelled") << "cancel" << false;
        QTest::addRow("404") << "404" << false;
        QTest::addRow("no validator") << "no etag" << false;
    }
    void brokenTransferIsKept() {
        QFETCH(QString, failure);
        QFETCH(bool, keeps);
        FakeServer::Response response = bodyResponse();
        if (failure != "no etag")
            response.headers.append({QByteArray("ETag"), QByteArray("\"v1\"")});
        response.dropAfter = 200 * 1024;
        if (failure == "cancel") {
            // Here the server stops sending but keeps the connection open. A drop at the same
            // place could end the transfer first, and the row would then test the wrong failure.
            response.dropAfter = -1;
            response.stallAfter = 200 * 1024;
        }
        if (failure == "404") response.status = 404;
        m_server->on("GET", "/file", response);
        auto cancel = makeCancelHandle();
        const QString keptPath = m_dir->filePath(QStringLiteral("kept.part"));
        const Run run = download(
            m_server->url("/file"), 0, cancel,
            [cancel, failure](qint64 written) {
                // 204800 is exactly what the server sends before it stalls, so the cancel comes
                // when the last of it has been written.
                if (failure == "cancel" && written >= 200 * 1024) cancel->cancel();
            },
            [&](QNetworkRequest&, FileDownloader& downloader) {
                downloader.setResume({qint64(m_body.size()), 64 * 1024, keptPath, std::nullopt});
            });
        QVERIFY(run.outcome.error);
        QCOMPARE(run.kept.has_value(), keeps);
        // The file and the record of it go together: one without the other would be useless to a
        // later attempt or left lying about.
        QCOMPARE(QFile::exists(keptPath), keeps);
        if (!keeps) return;
        QCOMPARE(run.kept->validator, QByteArray("\"v1\""));
        // The count may be lower than the 204800 bytes sent, so the file is compared with a start
        // of the body as long as the count says.
        QCOMPARE(readAll(keptPath), m_body.left(run.kept->bytes));
        QCOMPARE(run.kept->crc32, crc32Of(m_body.left(run.kept->bytes)));
        // The same 64 KiB is given to setResume() above; a kept part may not be smaller.
        QVERIFY(run.kept->bytes >= 64 * 1024);
    }

    // A body that wraps a tiny ring over a thousand times, larger than the reply's buffer, so
    // that reading keeps waiting for the hash, with the reply's buffer full and after the whole
    // reply is in: the file and its digest, or what a broken transfer keeps and its CRC-32,
    // match the bytes sent.
    void bodyThroughATinyRing_data() {
        QTest::addColumn<bool>("dropped");
        QTest::addRow("whole body") << false;
        QTest::addRow("dropped midway") << true;
    }
    void bodyThroughATinyRing() {
        QFETCH(bool, dropped);
        // Takes at least 1538 blocks of 4093 bytes. Sizes with a few odd bytes added keep the end
        // of the body and the point of the drop away from round borders.
        const QByteArray body = someBytes(6 * 1024 * 1024 + 5);
        const qint64 dropAt = 5 * 1024 * 1024 + 3;
        FakeServer::Response response;
        response.body = body;
        response.headers.append({QByteArray("ETag"), QByteArray("\"v1\"")});
        response.dropAfter = dropped ? dropAt : -1;
        m_server->on("GET", "/file", response);
        putOldDestination();
        const QString keptPath = m_dir->filePath(QStringLiteral("kept.part"));
        const Run run =
            download(m_server->url("/file"), 0, makeCancelHandle(), {},
                     [&](QNetworkRequest&, FileDownloader& downloader) {
                         TransferTuning tuning;
                         // Two blocks of 4093 bytes. That size is no power of two, so block
                         // borders keep shifting against data that arrives in round pieces, and
                         // with only two blocks reading soon has to wait for one to come free.
                         tuning.ring = {2, 4093};
                         downloader.setTuning(tuning);
                         downloader.setResume({qint64(body.size()), 1, keptPath, std::nullopt});
                     });
        if (!dropped) {
            QVERIFY(!run.outcome.error);
            QVERIFY(readAll(destination()) == body);
            QCOMPARE(run.sha256, sha256Of(body));
            return;
        }
        QVERIFY(
            expectPlatformError(run.outcome, ErrorDomain::url, UrlError::networkConnectionLost));
        QCOMPARE(readAll(destination()), m_oldContent);
        QVERIFY(run.kept);
        // How much is kept depends on what had arrived when the connection broke, so only the
        // bounds are fixed. Length, bytes and CRC-32 then have to agree with one another.
        QVERIFY(run.kept->bytes > 0 && run.kept->bytes <= dropAt);
        const QByteArray kept = readAll(keptPath);
        QCOMPARE(kept.size(), run.kept->bytes);
        QVERIFY(kept == body.left(kept.size()));
        QCOMPARE(run.kept->crc32, crc32Of(kept));
    }

    void refusesRedirectFromHttpsToHttp() {
        FakeServer secure;
        QVERIFY(secure.start(FakeServer::Tls::Trusted));
        secure.on("GET", "/file", FakeServer::redirect(m_server->url("/plain")));
        // The plain server has a good file ready, so following the redirect would succeed. The
        // failure and the empty request list show that the hop was refused before anything was
        // sent.
        m_server->on("GET", "/plain", bodyResponse());
        putOldDestination();
        verifyPlatformError(download(secure.url("/file")), ErrorDomain::url,
                            UrlError::insecureConnectionRefused);
        QVERIFY(m_server->requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileDownloader)
#include "tst_filedownloader.moc"
