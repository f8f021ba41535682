/*
 * Sends real requests through Http::send to a FakeServer and checks what comes back: a reply with
 * its status, body and final address, or a platform error in the url domain. Each test registers
 * answers by method and path, sends with get() or a hand-built request, and may then read the
 * server's record of what arrived. The statuses tried here count as answers, so only a transfer
 * that fails, is cancelled or runs out of time has an error. Most tests share
 * Http::sharedManager(), so whatever a test attaches to it must be removed again.
 */
#include "support/ExpectPlatformError.h"
#include "support/FakeServer.h"
#include "support/RunTask.h"
#include "support/TestHome.h"
#include "support/TestTls.h"

#include "net/Http.h"
#include "net/TransferTuning.h"
#include "platform/PlatformError.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestHttp : public QObject {
    Q_OBJECT
    TestHome m_home;
    // QTest calls init() and cleanup() around every data row, so each row gets a new server with
    // no answers registered and an empty request record. It is null after refusedConnection().
    FakeServer* m_server = nullptr;

    // Runs one GET to its end and returns the outcome, holding either a value or an error. By
    // default the body may have 1 MiB and the handle is a new one that nobody cancels.
    TaskOutcome<Http::Reply> get(const QUrl& url, CancelHandle cancel = makeCancelHandle(),
                                 int transferTimeoutMs = 0, qint64 maxBodyBytes = 1024 * 1024,
                                 std::optional<LowSpeedLimit> lowSpeed = std::nullopt) {
        QNetworkRequest request(url);
        // Zero sets no inactivity time-out on the request, so a test that depends on one has to
        // pass it.
        if (transferTimeoutMs > 0) request.setTransferTimeout(transferTimeoutMs);
        TransferTuning tuning;
        // Without a limit the default in TransferTuning stays in force; leaving the argument out
        // does not switch the check off.
        if (lowSpeed) tuning.lowSpeed = *lowSpeed;
        return runTask(
            Http::send(Http::sharedManager(), request, "GET", {}, cancel, maxBodyBytes, tuning));
    }

    // The default argument is evaluated where the call is written, so a failure is reported at the
    // test's line and not at this helper's.
    static void verifyUrlError(const TaskOutcome<Http::Reply>& outcome, int code,
                               const std::source_location& at = std::source_location::current()) {
        expectPlatformError(outcome, ErrorDomain::url, code, at);
    }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        trustTestAuthority();
    }
    void init() {
        m_server = new FakeServer(this);
        QVERIFY(m_server->start());
    }
    // Deleting a null pointer does nothing, which refusedConnection() relies on after it has
    // deleted the server itself.
    void cleanup() { delete m_server; }

    void statusIsAnAnswer_data() {
        QTest::addColumn<int>("status");
        // The values take in both ends of the 2xx range and its neighbour 300, which is sent here
        // without a Location and so is an answer like the rest.
        for (int status : {200, 204, 299, 300, 400, 401, 403, 404, 407, 410, 418, 500, 503, 599})
            QTest::addRow("%d", status) << status;
    }
    void statusIsAnAnswer() {
        QFETCH(int, status);
        FakeServer::Response response;
        response.status = status;
        // HTTP allows no body with a 204. The other rows send their own number, such as "answer
        // 404", so a reply cannot be mistaken for another row's.
        response.body = status == 204 ? QByteArray() : "answer " + QByteArray::number(status);
        m_server->on("GET", "/thing", response);
        const auto outcome = get(m_server->url("/thing?x=1"));
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.value->status, status);
        // No request authenticates: a 401 or 407 ends at its headers, its body unread.
        const bool authentication = status == 401 || status == 407;
        QCOMPARE(outcome.value->body, authentication ? QByteArray() : response.body);
    }

    void postSendsBodyAndHeaders() {
        m_server->on("POST", "/form", FakeServer::json(R"({"ok":true})"));
        QNetworkRequest request(m_server->url("/form?source=x"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        request.setRawHeader("X-Requested-With", "XMLHttpRequest");
        const auto outcome = runTask(Http::send(Http::sharedManager(), request, "POST", "a=1&b=2",
                                                makeCancelHandle(), 1024));
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.value->status, 200);
        QCOMPARE(outcome.value->body, QByteArray(R"({"ok":true})"));
        const auto received = m_server->requests();
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].method, QByteArray("POST"));
        // The target keeps the query while the path is cut before it; answers are registered by
        // path alone.
        QCOMPARE(received[0].target, QByteArray("/form?source=x"));
        QCOMPARE(received[0].path, QByteArray("/form"));
        QCOMPARE(received[0].body, QByteArray("a=1&b=2"));
        QCOMPARE(received[0].header("x-requested-with"), QByteArray("XMLHttpRequest"));
    }

    void followsRedirects() {
        // A second server listening at the same time has another port, so this hop also crosses
        // from one origin to another.
        FakeServer other;
        QVERIFY(other.start());
        other.on("GET", "/final", FakeServer::json("{}"));
        m_server->on("GET", "/start", FakeServer::redirect(other.url("/final")));
        const auto outcome = get(m_server->url("/start"));
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.value->status, 200);
        QCOMPARE(other.requests().size(), 1);
    }

    // Redirects are ours, hop by hop: a form post after a 303 (or a 301 or 302) goes on as a
    // GET without its body, after a 307 or 308 as the same post; a cookie set on a hop goes
    // to the next; an endless chain ends.
    void redirectedPost_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("301") << 301 << QByteArray("GET") << QByteArray();
        QTest::newRow("302") << 302 << QByteArray("GET") << QByteArray();
        QTest::newRow("303") << 303 << QByteArray("GET") << QByteArray();
        QTest::newRow("307") << 307 << QByteArray("POST") << QByteArray("a=1");
        QTest::newRow("308") << 308 << QByteArray("POST") << QByteArray("a=1");
    }
    void redirectedPost() {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        FakeServer::Response hop = FakeServer::redirect(m_server->url("/next"), status);
        hop.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("hop=1; Path=/")));
        m_server->on("POST", "/form", hop);
        // Registered under the expected method only: after a 303 the answer waits for a GET, after
        // a 307 for a POST.
        m_server->on(method, "/next", FakeServer::json("{}"));
        // Cookies are not kept apart by port. In the shared manager's jar, hop=1 from one row
        // would go out to a later server on the same host, and that row could pass without its own
        // hop having set it.
        QNetworkAccessManager manager; // its own cookie jar
        QNetworkRequest request(m_server->url("/form"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        const auto outcome =
            runTask(Http::send(&manager, request, "POST", "a=1", makeCancelHandle(), 1024));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->status, 200);
        // The reply carries the address of the last hop, not the one first asked for.
        QCOMPARE(outcome.value->url, m_server->url("/next"));
        const auto received = m_server->requests();
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[1].method, method);
        QCOMPARE(received[1].body, body);
        QCOMPARE(received[1].header("cookie"), QByteArray("hop=1"));
        // The content type must go when the body goes: after a 303 both are empty, after a 308
        // both are still there.
        QCOMPARE(received[1].header("content-type").isEmpty(), body.isEmpty());
    }
    void endlessRedirectsEnd() {
        m_server->on("GET", "/loop", FakeServer::redirect(m_server->url("/loop")));
        verifyUrlError(get(m_server->url("/loop")), UrlError::httpTooManyRedirects);
        QCOMPARE(m_server->requests().size(), 21); // the first and 20 hops
    }

    void fileAddressHasNoStatus() {
        QTemporaryDir dir;
        QFile file(dir.filePath("local.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("local bytes");
        // Closing writes out the buffered bytes; before that the request could read an empty file.
        file.close();
        const auto outcome = get(QUrl::fromLocalFile(file.fileName()));
        QVERIFY(!outcome.error);
        // The status is optional because a file address has no HTTP answer behind it.
        QVERIFY(!outcome.value->status);
        QCOMPARE(outcome.value->body, QByteArray("local bytes"));
    }

    void cancelledBeforeSendingSendsNothing() {
        m_server->on("GET", "/x", FakeServer::json("{}"));
        auto cancel = makeCancelHandle();
        // Cancelled before Http::send is called, so the request must fail without reaching the
        // server.
        cancel->cancel();
        verifyUrlError(get(m_server->url("/x"), cancel), UrlError::cancelled);
        // A request of the cancelled get would have come in before this one.
        m_server->on("GET", "/probe", FakeServer::json("{}"));
        QVERIFY(!get(m_server->url("/probe")).error);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().path, QByteArray("/probe"));
    }

    void cancelWhileWaiting() {
        FakeServer::Response response;
        response.body = QByteArray(1000, 'x');
        // Only 10 of the 1000 bytes are sent, so the reply cannot finish before the cancel comes.
        response.stallAfter = 10;
        m_server->on("GET", "/slow", response);
        auto cancel = makeCancelHandle();
        QTimer::singleShot(300, cancel.get(), [cancel] { cancel->cancel(); });
        verifyUrlError(get(m_server->url("/slow"), cancel), UrlError::cancelled);
    }

    void cancelAfterTheEndHasNoEffect() {
        m_server->on("GET", "/x", FakeServer::json("{\"ok\":1}"));
        auto cancel = makeCancelHandle();
        // Fires when the reply is complete, before the waiting coroutine has resumed.
        const auto connection = connect(Http::sharedManager(), &QNetworkAccessManager::finished,
                                        cancel.get(), [cancel] { cancel->cancel(); });
        const auto run = get(m_server->url("/x"), cancel);
        // The shared manager outlives this test and the lambda holds its own copy of the handle,
        // so a connection left in place would fire for later tests' requests.
        disconnect(connection);
        // Shows that the cancel really came; otherwise the success below would prove nothing.
        QVERIFY(cancel->isCancelled());
        QVERIFY(run.finished);
        QVERIFY(!run.error);
        QCOMPARE(run.value->status, std::optional<int>(200));
    }

    // A cancel in the same gap after a redirect's end is not too late: the next hop is never
    // sent.
    void cancelBetweenHopsEndsTheRequest() {
        m_server->on("GET", "/moved", FakeServer::json("{\"ok\":1}"));
        m_server->on("GET", "/start", FakeServer::redirect(m_server->url("/moved")));
        auto cancel = makeCancelHandle();
        const auto connection = connect(Http::sharedManager(), &QNetworkAccessManager::finished,
                                        cancel.get(), [cancel] { cancel->cancel(); });
        const auto run = get(m_server->url("/start"), cancel);
        disconnect(connection);
        verifyUrlError(run, UrlError::cancelled);
        // Only /start was asked for. /moved has an answer ready, so a hop sent by mistake would
        // succeed and be counted here.
        QCOMPARE(m_server->requests().size(), 1);
    }

    void stalledServerTimesOut() {
        FakeServer::Response response;
        response.body = QByteArray(1000, 'x');
        response.stallAfter = 10;
        m_server->on("GET", "/slow", response);
        // Without the time-out the stalled request would never end.
        verifyUrlError(get(m_server->url("/slow"), makeCancelHandle(), 1000), UrlError::timedOut);
    }

    // Past the limit the request ends at once and no body is handed over; the status stays.
    void replyOverItsLimit_data() {
        QTest::addColumn<qint64>("bodySize");
        QTest::addColumn<bool>("announceLength");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("overLimit");
        // The limit is 4096 in every row and is inclusive: 4096 bytes pass, 4097 do not.
        QTest::addRow("at the limit") << qint64(4096) << true << 200 << false;
        QTest::addRow("one byte over, announced") << qint64(4097) << true << 200 << true;
        // With no length announced, the excess can only be noticed by counting the bytes as they
        // arrive.
        QTest::addRow("one byte over, until close") << qint64(4097) << false << 200 << true;
        QTest::addRow("far over, until close") << qint64(8 << 20) << false << 200 << true;
        QTest::addRow("error page over") << qint64(5000) << true << 500 << true;
    }
    void replyOverItsLimit() {
        QFETCH(qint64, bodySize);
        QFETCH(bool, announceLength);
        QFETCH(int, status);
        QFETCH(bool, overLimit);
        FakeServer::Response response;
        response.status = status;
        response.body = QByteArray(bodySize, 'x');
        response.sendContentLength = announceLength;
        m_server->on("GET", "/big", response);
        const auto outcome = get(m_server->url("/big"), makeCancelHandle(), 0, 4096);
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.value->status, status);
        QCOMPARE(outcome.value->overLimit, overLimit);
        // Over the limit the body is empty, not cut to its first 4096 bytes.
        QCOMPARE(outcome.value->body.size(), overLimit ? 0 : bodySize);
        QCOMPARE(Http::overLimitDetails(4096),
                 QStringLiteral("the reply is larger than 4096 bytes"));
    }

    // A server that sends a little now and then never trips the inactivity time-out; the
    // low-speed limit ends it with the same error. The limit is the behaviour under test, so
    // the drip runs on a clock, far below the limit (20 B/s against 1000) with gaps far inside
    // the inactivity time-out (50 ms against 5 s); the fast body would have to stall for the
    // limit's whole 1.5 s to trip it.
    void dripFeedTimesOut() {
        FakeServer::Response response;
        // At one byte every 50 ms this body would take 5000 seconds, so only the limit can end the
        // test soon. The size cap of 1 MiB is well above it and plays no part.
        response.body = QByteArray(100000, 'x');
        response.chunkSize = 1;
        response.chunkDelayMs = 50;
        m_server->on("GET", "/drip", response);
        const LowSpeedLimit limit{1000, std::chrono::milliseconds(1500)};
        verifyUrlError(get(m_server->url("/drip"), makeCancelHandle(), 5000, 1 << 20, limit),
                       UrlError::timedOut);

        // The same limit must leave an ordinary transfer alone, or the first half would also pass
        // with a limit that ends everything.
        FakeServer::Response fast;
        fast.body = QByteArray(100000, 'y');
        m_server->on("GET", "/fast", fast);
        const auto outcome = get(m_server->url("/fast"), makeCancelHandle(), 5000, 1 << 20, limit);
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.value->body, fast.body);
    }

    void droppedConnectionIsLost() {
        FakeServer::Response response;
        response.body = QByteArray(100000, 'x');
        // The connection closes after 1000 of 100000 bytes; the part that arrived must not pass
        // for a whole reply.
        response.dropAfter = 1000;
        m_server->on("GET", "/drop", response);
        verifyUrlError(get(m_server->url("/drop")), UrlError::networkConnectionLost);
    }

    void refusedConnection() {
        // The address is taken while the server still exists; once it is deleted, nothing listens
        // on that port.
        const QUrl url = m_server->url("/gone");
        delete m_server;
        // Keeps cleanup() from deleting the server a second time.
        m_server = nullptr;
        verifyUrlError(get(url), UrlError::cannotConnectToHost);
    }

    void httpsTrustedAndUntrusted() {
        FakeServer trusted;
        QVERIFY(trusted.start(FakeServer::Tls::Trusted));
        trusted.on("GET", "/x", FakeServer::json("{}"));
        const auto good = get(trusted.url("/x"));
        QVERIFY(!good.error);
        QCOMPARE(good.value->status, 200);

        FakeServer untrusted;
        QVERIFY(untrusted.start(FakeServer::Tls::Untrusted));
        untrusted.on("GET", "/x", FakeServer::json("{}"));
        verifyUrlError(get(untrusted.url("/x")), UrlError::secureConnectionFailed);
        // The TLS handshake comes before any HTTP, so a refused certificate means the request
        // itself was never sent.
        QVERIFY(untrusted.requests().isEmpty());
    }
};

// Runs the tests under a QCoreApplication, whose event loop the sockets and timers need, without a
// GUI. The moc include after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
