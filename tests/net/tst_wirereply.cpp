// Our own HTTP/1.1 reply, against servers on 127.0.0.1 that answer byte for byte as a test says:
// how an answer is framed and where it ends, what a malformed or cut-short one gives, the request
// as it goes out, TLS, the failures, the transfer time-out, an abort, the bound on what is read
// ahead of the reader, and the cache.

#include "support/FakeServer.h"
#include "support/Patience.h"
#include "support/ServerThread.h"
#include "support/TestTls.h"

#include "net/ReplyStatus.h"
#include "net/WireCache.h"
#include "net/WireManager.h"
#include "net/WireReply.h"

#include <QNetworkDiskCache>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers every connection with `answer`, byte for byte, once the request's head (and its
// Content-Length body) is in; then closes the connection, or keeps it open when asked, so an
// answer must end by its own framing.
class ScriptedServer : public QObject {
public:
    QByteArray answer;
    // With true, disconnectFromHost() lets the bytes already written go out before it closes, so
    // the whole answer still arrives. Rows that mean to show an answer ending by its own framing
    // set this to false: a reply that waited for the close would then never finish.
    bool closeAfter = true;
    // Filled in the order the requests were answered. A request that never came in whole is not
    // listed, so a size of 1 also shows that nothing was sent twice.
    QList<QByteArray> requests; // each whole, head and body

    // No port is given, so the system picks a free one. url() reads that port, so it gives a
    // usable address only after start() has succeeded.
    bool start() { return m_server.listen(QHostAddress::LocalHost); }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    ScriptedServer() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the loop
            // takes them until none is left. Each socket is made a child of this object rather
            // than of the listening server.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

private:
    // Runs at each readyRead of a connection, which may bring any part of a request. The bytes
    // pile up in m_input, so an early return loses nothing and the next call goes on from there.
    void serve(QTcpSocket* socket) {
        QByteArray& input = m_input[socket];
        input += socket->readAll();
        const qsizetype end = input.indexOf("\r\n\r\n");
        // The second test keeps an answered connection from being answered again when more bytes
        // arrive on it.
        if (end < 0 || m_answered.contains(socket)) return;
        // Stays 0 without a Content-Length line, so a GET is answered as soon as its blank line is
        // in. A body sent in chunks would not be waited for.
        qint64 length = 0;
        // The split leaves a carriage return at the end of each line, which trimmed() removes
        // before the number is read. The name is 15 characters with its colon, hence mid(15).
        for (const QByteArray& line : input.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The 4 is the blank line's own "\r\n\r\n". With the head ending at 120 and a length of 7,
        // nothing is answered before 131 bytes are in.
        if (input.size() < end + 4 + length) return;
        m_answered.insert(socket);
        requests.append(input);
        socket->write(answer);
        if (closeAfter) socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_input;
    QSet<QTcpSocket*> m_answered;
};

// One finished reply, read as it came.
struct Outcome {
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    // Stays an invalid QVariant when no status was ever accepted, which answers() turns into
    // kNoStatus.
    QVariant status;
    QByteArray body;
    // The signals are counted rather than flagged, so that a reply which fails or finishes twice
    // is caught.
    int errorSignals = 0;
    int finishedSignals = 0;
    int metaDataSignals = 0;
    // The names are stored in lower case, so a lookup works however the server or the test spells
    // them.
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QHash<QByteArray, QByteArray> headers;
};

// Takes charge of the reply: gathers its body and signals, waits for its end, copies what the
// tests compare and then schedules its deletion. Callers must not use the reply afterwards. What
// can only be asked of a live reply at its headers goes into onHead, which runs inside
// metaDataChanged. The signals are connected here, after the request was made, so a reply that
// finished before it was handed back would not be noticed.
Outcome await(QNetworkReply* reply, const std::function<void(QNetworkReply*)>& onHead = {}) {
    // Shared with the slots below, which live as long as the reply. Should the wait return before
    // the end, a late signal still writes to memory that exists.
    auto outcome = std::make_shared<Outcome>();
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, outcome] { outcome->body += reply->readAll(); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, outcome, onHead] {
        ++outcome->metaDataSignals;
        if (onHead) onHead(reply);
    });
    QObject::connect(reply, &QNetworkReply::errorOccurred, reply,
                     [outcome] { ++outcome->errorSignals; });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, outcome] {
        ++outcome->finishedSignals;
        outcome->finished = true;
        // Takes what came in after the last readyRead. An aborted reply is already closed by now,
        // and reading a closed device only gives a warning and no bytes.
        if (reply->isOpen()) outcome->body += reply->readAll();
    });
    waitUntil([&] { return outcome->finished; }, "the reply's end");
    outcome->error = reply->error();
    outcome->errorText = reply->errorString();
    outcome->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // insert() keeps the last value of a repeated name, so this relies on the reply having joined
    // repeated headers into one pair, as headersAsQtGivesThem() checks.
    for (const auto& [name, value] : reply->rawHeaderPairs())
        outcome->headers.insert(name.toLower(), value);
    // Deletion is left to the event loop, since events for the reply may still be queued.
    reply->deleteLater();
    return *outcome;
}

// Makes many header lines of moderate size. With 300 lines of width 1000 the result is 302590
// bytes, while no line is longer than 1009, so it is the size of the whole block that goes past
// its bound and not that of one line.
QByteArray headerLines(int count, int width) {
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += "X-" + QByteArray::number(i) + ": " + QByteArray(width, 'h') + "\r\n";
    return lines;
}

// Stands in the tables for "no status attribute at all"; no HTTP status is negative, so it cannot
// be mistaken for one.
constexpr int kNoStatus = -1;

// A sequential body that comes in parts, as the test gives them.
class ComingBody : public QIODevice {
public:
    // Unbuffered, so that QIODevice keeps no bytes of its own and bytesAvailable(), which counts
    // m_data alone, is exact.
    ComingBody() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_data.size(); }
    // The data is stored before readyRead, since a listener may read from within the signal, and
    // the end is told only after the last part can be read. A part given while nobody is connected
    // simply waits in m_data.
    void give(const QByteArray& part, bool last) {
        m_data += part;
        emit readyRead();
        if (last) emit readChannelFinished();
    }

protected:
    // With nothing stored this gives 0 and not -1: for a sequential device that means nothing yet,
    // where -1 would mean that the body is over or has failed.
    qint64 readData(char* out, qint64 max) override {
        const qint64 n = qMin<qint64>(max, m_data.size());
        memcpy(out, m_data.constData(), size_t(n));
        m_data.remove(0, n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
};

} // namespace

// Each slot with a _data partner runs once for every row of that table. Tests that need a server
// or a manager make their own, so cookies, cached answers and proxies do not pass from one to the
// next. The application-wide proxy is the exception, and the test that sets it puts it back.
class TestWireReply : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots, so the trust is in place before tls() expects
    // its first certificate to be accepted.
    void initTestCase() { trustTestAuthority(); }

    // One row per way an answer can end. The body column is what the reader must have received
    // even when the row fails, and kNoStatus marks the rows whose head is never accepted.
    void answers_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("error");
        using E = QNetworkReply::NetworkError;
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
        // Those kept open end by their own framing, or fail by it.
        QTest::newRow("length") << QByteArray("GET") << ok + "Content-Length: 5\r\n\r\nhello"
                                << false << 200 << QByteArray("hello") << int(E::NoError);
        // The extension after the first size is skipped, and 5 + 6 bytes make the 11 of "hello
        // world". The trailer after the zero chunk has to be read through to its blank line
        // without ending up in the body.
        QTest::newRow("chunked, trailers")
            << QByteArray("GET")
            << chunked + "5;name=x\r\nhello\r\n6\r\n world\r\n0\r\nX-Sum: 1\r\n\r\n"
            << false << 200 << QByteArray("hello world") << int(E::NoError);
        // Neither a length nor chunks: here the close is the proper end, so it is no error, and
        // the row needs a server that closes.
        QTest::newRow("until close, HTTP/1.0")
            << QByteArray("GET") << QByteArray("HTTP/1.0 200 OK\r\n\r\nto the end") << true << 200
            << QByteArray("to the end") << int(E::NoError);
        // Both 1xx heads must be passed over without a signal: answers() expects one
        // metaDataChanged for the whole exchange, and the status 200.
        QTest::newRow("interim answers")
            << QByteArray("GET")
            << "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" + ok +
                   "Content-Length: 2\r\n\r\nok"
            << false << 200 << QByteArray("ok") << int(E::NoError);
        // The length describes what a GET would have brought. A reply that waited for those 100
        // bytes would hang, as the connection stays open.
        QTest::newRow("HEAD") << QByteArray("HEAD") << ok + "Content-Length: 100\r\n\r\n"
                              << false << 200 << QByteArray() << int(E::NoError);
        // A 204 has no body by definition, so the announced 9 bytes must not be waited for.
        QTest::newRow("204") << QByteArray("GET")
                             << QByteArray("HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n")
                             << false << 204 << QByteArray() << int(E::NoError);
        // A 304 ends at its blank line too, here with no length to say so. The request was not
        // conditional, so the status reaches the caller as it is.
        QTest::newRow("304") << QByteArray("GET")
                             << QByteArray("HTTP/1.1 304 Not Modified\r\nETag: \"a\"\r\n\r\n")
                             << false << 304 << QByteArray() << int(E::NoError);
        // An error status sets the reply's error but does not cost the reader the page that came
        // with it.
        QTest::newRow("404 with its page")
            << QByteArray("GET")
            << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone") << false << 404
            << QByteArray("gone") << int(E::ContentNotFoundError);
        QTest::newRow("503 until close")
            << QByteArray("GET") << QByteArray("HTTP/1.1 503 Busy\r\n\r\nlater") << true << 503
            << QByteArray("later") << int(E::ServiceUnavailableError);
        // An authentication answer ends at its headers, however much body it announces.
        QTest::newRow("401 ends at its headers")
            << QByteArray("GET")
            << QByteArray("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                          "Content-Length: 1000000000000\r\n\r\nnot read")
            << false << 401 << QByteArray() << int(E::AuthenticationRequiredError);
        // The same end with chunked framing: the 5 bytes of the chunk are there to be read, yet
        // none of them may reach the body.
        QTest::newRow("407 ends at its headers")
            << QByteArray("GET")
            << QByteArray("HTTP/1.1 407 Proxy\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nnot r\r\n")
            << false << 407 << QByteArray() << int(E::ProxyAuthenticationRequiredError);
        // The first chunk was good and has been handed on before "zz" is met, so its bytes and the
        // status stay although the reply fails.
        QTest::newRow("malformed chunk size")
            << QByteArray("GET") << chunked + "5\r\nhello\r\nzz\r\nmore" << false << 200
            << QByteArray("hello") << int(E::ProtocolFailure);
        // Three bytes, "hel", belong to the chunk. Then "lo" stands where the chunk's line end
        // must be, and the reply fails there instead of searching for the next size.
        QTest::newRow("chunk longer than its size")
            << QByteArray("GET") << chunked + "3\r\nhello\r\n0\r\n\r\n"
            << false << 200 << QByteArray("hel") << int(E::ProtocolFailure);
        QTest::newRow("bad status line")
            << QByteArray("GET") << QByteArray("ICY 200 OK\r\n\r\nmusic") << false << kNoStatus
            << QByteArray() << int(E::ProtocolFailure);
        // The number must be good as a whole: "12abc" is not read as 12. The head itself was
        // complete, so the status is known and metaDataChanged is still expected.
        QTest::newRow("bad length")
            << QByteArray("GET") << ok + "Content-Length: 12abc\r\n\r\nhello" << false << 200
            << QByteArray() << int(E::ProtocolFailure);
        // The line is 40960 bytes of filler with no line end, and the server neither ends it nor
        // closes. The reply must therefore give up by itself while it is still reading the line.
        QTest::newRow("header line past its bound")
            << QByteArray("GET") << ok + "X-Long: " + QByteArray(40 * 1024, 'h') << false
            << kNoStatus << QByteArray() << int(E::ProtocolFailure);
        QTest::newRow("header block past its bound")
            << QByteArray("GET") << ok + headerLines(300, 1000) << false << kNoStatus
            << QByteArray() << int(E::ProtocolFailure);
        // Only 5 of the 10 promised bytes come. The close is an error here, unlike in an answer
        // that has no framing of its own.
        QTest::newRow("hang-up within a length")
            << QByteArray("GET") << ok + "Content-Length: 10\r\n\r\nhello" << true << 200
            << QByteArray("hello") << int(E::RemoteHostClosedError);
        // The chunk is whole but the closing zero chunk never comes, so the body cannot be taken
        // as complete.
        QTest::newRow("hang-up within chunks")
            << QByteArray("GET") << chunked + "5\r\nhello\r\n"
            << true << 200 << QByteArray("hello") << int(E::RemoteHostClosedError);
        QTest::newRow("hang-up within the head")
            << QByteArray("GET") << ok + "Content-Le" << true << kNoStatus << QByteArray()
            << int(E::RemoteHostClosedError);
        // The server writes nothing and closes, so not even a status line begins.
        QTest::newRow("hang-up before any answer")
            << QByteArray("GET") << QByteArray() << true << kNoStatus << QByteArray()
            << int(E::RemoteHostClosedError);
    }
    void answers() {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, answer);
        QFETCH(bool, closeAfter);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, error);
        ScriptedServer server;
        server.answer = answer;
        server.closeAfter = closeAfter;
        QVERIFY(server.start());
        WireManager manager;
        const QNetworkRequest request(server.url(QStringLiteral("/a")));
        const Outcome outcome =
            await(verb == "HEAD" ? manager.head(request) : manager.get(request));
        QCOMPARE(int(outcome.error), error);
        // An absent status and an unreadable one must stay apart from a real number, so validity
        // is tested before toInt(), which would give 0 for an invalid value.
        QCOMPARE(outcome.status.isValid() ? outcome.status.toInt() : kNoStatus, status);
        QCOMPARE(outcome.body, body);
        QCOMPARE(outcome.errorSignals, error == QNetworkReply::NoError ? 0 : 1);
        QCOMPARE(outcome.finishedSignals, 1);
        // Where the head is refused, the reader must not be told of headers. Where it is accepted,
        // it is told once, even if the body fails later.
        QCOMPARE(outcome.metaDataSignals, status == kNoStatus ? 0 : 1);
    }

    // Headers as Qt gives them: repeated ones joined, the known ones parsed.
    void headersAsQtGivesThem() {
        // The two length lines differ in the case of one letter and in value. They must be treated
        // as one repeated header, so that the conflict shows. The test makes no demand on the body
        // or the error of such an answer.
        ScriptedServer server;
        server.answer = "HTTP/1.1 302 Found\r\nContent-Length: 5\r\nContent-length: 6\r\n"
                        "Location: http://127.0.0.1/elsewhere\r\nContent-Type: text/plain\r\n"
                        "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\n\r\nhello";
        server.closeAfter = false;
        QVERIFY(server.start());
        WireManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(server.url(QStringLiteral("/"))));
        bool conflicting = false;
        QVariant location;
        const Outcome outcome = await(reply, [&](QNetworkReply* r) {
            // Asked at the headers, because a caller has to be able to tell that the lengths
            // disagree before it relies on either of them.
            conflicting = ReplyStatus::conflictingLength(r);
            location = r->header(QNetworkRequest::LocationHeader);
        });
        QCOMPARE(outcome.status.toInt(), 302);
        QCOMPARE(outcome.header("Content-Length"), QByteArray("5, 6"));
        QVERIFY(conflicting);
        QCOMPARE(location.toUrl(), QUrl(QStringLiteral("http://127.0.0.1/elsewhere")));
        // Cookies are joined by a line feed and not by ", ", since a cookie may hold a comma
        // itself, as in an expiry date.
        QCOMPARE(outcome.header("Set-Cookie"), QByteArray("a=1\nb=2"));
        // The cookies went to the manager's jar, for the next request to the same server.
        const auto cookies = manager.cookieJar()->cookiesForUrl(server.url(QStringLiteral("/")));
        QCOMPARE(cookies.size(), 2);
    }

    void requestAsItGoesOut_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("requestLine");
        QTest::addColumn<QByteArray>("lengthLine"); // empty: none sent
        QTest::newRow("GET") << QByteArray("GET") << QByteArray()
                             << QByteArray("GET /form?x=1&y=%20z HTTP/1.1") << QByteArray();
        QTest::newRow("HEAD") << QByteArray("HEAD") << QByteArray()
                              << QByteArray("HEAD /form?x=1&y=%20z HTTP/1.1") << QByteArray();
        QTest::newRow("POST") << QByteArray("POST") << QByteArray("a=1&b=2")
                              << QByteArray("POST /form?x=1&y=%20z HTTP/1.1")
                              << QByteArray("Content-Length: 7");
        // An empty body is still a body for a POST, so its length of 0 must be stated, whereas a
        // GET or HEAD sends no such line.
        QTest::newRow("empty POST")
            << QByteArray("POST") << QByteArray() << QByteArray("POST /form?x=1&y=%20z HTTP/1.1")
            << QByteArray("Content-Length: 0");
        QTest::newRow("PUT") << QByteArray("PUT") << QByteArray("{}")
                             << QByteArray("PUT /form?x=1&y=%20z HTTP/1.1")
                             << QByteArray("Content-Length: 2");
        QTest::newRow("custom") << QByteArray("PATCH") << QByteArray("abc")
                                << QByteArray("PATCH /form?x=1&y=%20z HTTP/1.1")
                                << QByteArray("Content-Length: 3");
    }
    void requestAsItGoesOut() {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, requestLine);
        QFETCH(QByteArray, lengthLine);
        ScriptedServer server;
        server.answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
        QVERIFY(server.start());
        WireManager manager;
        // The %20 must reach the request line still encoded; a decoded space would split that line
        // into too many parts.
        const QUrl url = server.url(QStringLiteral("/form?x=1&y=%20z"));
        manager.cookieJar()->setCookiesFromUrl(QNetworkCookie::parseCookies("session=s1"), url);
        QNetworkRequest request(url);
        request.setRawHeader("User-Agent", "Tester/1");
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
        // A value that would add a line of its own to the head is not sent at all.
        request.setRawHeader("X-Injected", "1\r\nX-Evil: yes");
        QNetworkReply* reply = verb == "GET"    ? manager.get(request)
                               : verb == "HEAD" ? manager.head(request)
                               : verb == "POST" ? manager.post(request, body)
                               : verb == "PUT"  ? manager.put(request, body)
                                                : manager.sendCustomRequest(request, verb, body);
        QCOMPARE(int(await(reply).error), int(QNetworkReply::NoError));
        QCOMPARE(server.requests.size(), 1);
        const QByteArray sent = server.requests.first();
        const qsizetype headEnd = sent.indexOf("\r\n\r\n");
        // As in ScriptedServer, the split is at the line feed and the carriage return is trimmed
        // off afterwards. The order of the headers is left open; only the request line has a fixed
        // place.
        const QList<QByteArray> lines = sent.left(headEnd).split('\n');
        QList<QByteArray> trimmed;
        for (const QByteArray& line : lines)
            trimmed.append(line.trimmed());
        QCOMPARE(trimmed.first(), requestLine);
        // The port is not the default one for HTTP, so it has to be part of the Host header.
        const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(url.port());
        for (const QByteArray& expected :
             {host, QByteArray("User-Agent: Tester/1"), QByteArray("Content-Type: text/plain"),
              QByteArray("Cookie: session=s1"), QByteArray("Connection: close")})
            QVERIFY2(trimmed.contains(expected), expected.constData());
        // Both names are looked for: the header must be dropped whole, not cut at its line break
        // and sent with the value "1".
        QVERIFY(!sent.contains("X-Evil"));
        QVERIFY(!sent.contains("X-Injected"));
        if (lengthLine.isEmpty())
            QVERIFY(!sent.toLower().contains("content-length"));
        else
            QVERIFY2(trimmed.contains(lengthLine), lengthLine.constData());
        // Compares everything after the blank line, so stray bytes would fail as well; for GET and
        // HEAD nothing at all may follow.
        QCOMPARE(sent.mid(headEnd + 4), body);
    }

    // A body from a sequential device goes whole, once the device has ended.
    void bodyThatIsStillComing() {
        ScriptedServer server;
        server.answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
        QVERIFY(server.start());
        WireManager manager;
        ComingBody body;
        // Given before the request exists, so no one hears the signal. The reply must find these 4
        // bytes by asking the device.
        body.give("a=1&", false);
        QNetworkReply* reply =
            manager.post(QNetworkRequest(server.url(QStringLiteral("/f"))), &body);
        // The rest and the end come before the event loop has run again, so the reply must already
        // be listening when post() returns. The device also has to outlive the upload, which it
        // does because await() returns only afterwards.
        body.give("b=2", true);
        QCOMPARE(int(await(reply).error), int(QNetworkReply::NoError));
        QCOMPARE(server.requests.size(), 1);
        const QByteArray sent = server.requests.first();
        // 4 + 3 bytes. The total is known only when the device has ended, so the head cannot be
        // sent with the first part.
        QVERIFY2(sent.contains("\r\nContent-Length: 7\r\n"), sent.constData());
        QVERIFY(sent.endsWith("\r\n\r\na=1&b=2"));
    }

    // A plain request through an HTTP proxy goes to the proxy, naming the whole address; the
    // manager's own proxy or, without one, the application's.
    void throughAnHttpProxy_data() {
        QTest::addColumn<bool>("applicationWide");
        QTest::newRow("the manager's proxy") << false;
        QTest::newRow("the application's proxy") << true;
    }
    void throughAnHttpProxy() {
        QFETCH(bool, applicationWide);
        // A plain scripted server can play the proxy, since a plain HTTP request to a proxy
        // differs from others only in what it names.
        ScriptedServer proxy;
        proxy.answer = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied";
        QVERIFY(proxy.start());
        const QNetworkProxy through(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                    quint16(proxy.url({}).port()));
        WireManager manager;
        const QNetworkProxy before = QNetworkProxy::applicationProxy();
        // The application's proxy is shared by the whole process. The guard puts the old one back
        // even when a failing check leaves the function early.
        const auto restore = qScopeGuard([&] { QNetworkProxy::setApplicationProxy(before); });
        if (applicationWide)
            QNetworkProxy::setApplicationProxy(through);
        else
            manager.setProxy(through);
        // The name is never looked up here: only the proxy is asked.
        const QUrl far(QStringLiteral("http://far.invalid:8080/list?x=1"));
        const Outcome outcome = await(manager.get(QNetworkRequest(far)));
        QCOMPARE(int(outcome.error), int(QNetworkReply::NoError));
        QCOMPARE(outcome.body, QByteArray("proxied"));
        QCOMPARE(proxy.requests.size(), 1);
        const QByteArray sent = proxy.requests.first();
        QVERIFY2(sent.startsWith("GET http://far.invalid:8080/list?x=1 HTTP/1.1\r\n"),
                 sent.constData());
        // Host names the server that is wanted, with its port, and not the proxy that the
        // connection goes to.
        QVERIFY2(sent.contains("\r\nHost: far.invalid:8080\r\n"), sent.constData());
    }

    void tls_data() {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("trusted certificate") << true;
        QTest::newRow("untrusted certificate") << false;
    }
    void tls() {
        QFETCH(bool, trusted);
        FakeServer server;
        QVERIFY(server.start(trusted ? FakeServer::Tls::Trusted : FakeServer::Tls::Untrusted));
        server.on("GET", QStringLiteral("/s"), FakeServer::json("{}"));
        WireManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(server.url(QStringLiteral("/s"))));
        // Attached before the event loop runs again, so the handshake cannot report an error
        // unseen.
        QSignalSpy sslErrors(reply, &QNetworkReply::sslErrors);
        const Outcome outcome = await(reply);
        if (trusted) {
            QCOMPARE(int(outcome.error), int(QNetworkReply::NoError));
            QCOMPARE(outcome.body, QByteArray("{}"));
            QCOMPARE(sslErrors.size(), 0);
            return;
        }
        // No one calls ignoreSslErrors(), so the reported certificate error has to end the reply.
        QCOMPARE(int(outcome.error), int(QNetworkReply::SslHandshakeFailedError));
        QVERIFY2(outcome.errorText.startsWith(u"SSL handshake failed: "),
                 qPrintable(outcome.errorText));
        QCOMPARE(sslErrors.size(), 1);
        QVERIFY(server.requests().isEmpty()); // nothing was sent to it
    }

    void connectionRefused() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        // The port was free a moment ago and has no listener now, so a connection to it is turned
        // down at once.
        closed.close();
        WireManager manager;
        const Outcome outcome = await(
            manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)))));
        QCOMPARE(int(outcome.error), int(QNetworkReply::ConnectionRefusedError));
        QCOMPARE(outcome.errorSignals, 1);
    }

    // The transfer time-out ends a reply that stops moving, as Qt reports it; the request's own
    // or, without one, the manager's.
    void transferTimeOut_data() {
        QTest::addColumn<bool>("headersNeverEnd");
        QTest::addColumn<bool>("fromManager");
        QTest::newRow("within the head") << true << false;
        QTest::newRow("within the body") << false << false;
        QTest::newRow("the manager's") << false << true;
    }
    void transferTimeOut() {
        QFETCH(bool, headersNeverEnd);
        QFETCH(bool, fromManager);
        FakeServer server;
        QVERIFY(server.start());
        // The server is told to stop after 10 of 1000 bytes and to leave the connection open, so
        // that only the time-out can end the reply.
        FakeServer::Response stalling;
        stalling.body = QByteArray(1000, 'x');
        stalling.stallAfter = 10;
        stalling.headersNeverEnd = headersNeverEnd;
        server.on("GET", QStringLiteral("/stall"), stalling);
        WireManager manager;
        QNetworkRequest request(server.url(QStringLiteral("/stall")));
        // Only one of the two time-outs is set in each row, so each source is shown to work by
        // itself. The value is in milliseconds.
        if (fromManager)
            manager.setTransferTimeout(500);
        else
            request.setTransferTimeout(500);
        const Outcome outcome = await(manager.get(request));
        QCOMPARE(int(outcome.error), int(QNetworkReply::OperationCanceledError));
        QCOMPARE(outcome.errorSignals, 1);
        // On a busy machine the time-out may come before the first bytes do; never more.
        QVERIFY(QByteArray(10, 'x').startsWith(outcome.body));
        // With the head never complete there are no headers to tell of, however much of it has
        // arrived.
        if (headersNeverEnd) QCOMPARE(outcome.metaDataSignals, 0);
    }

    // An abort ends a reply once, whenever it comes and however often it is asked for.
    void abortOnce_data() {
        QTest::addColumn<bool>("atHead");
        QTest::newRow("before the answer") << false;
        QTest::newRow("at its head") << true;
    }
    // Does without await(), which would schedule the reply's deletion: the reply is looked at
    // after its end and after the queue has been emptied.
    void abortOnce() {
        QFETCH(bool, atHead);
        FakeServer server;
        QVERIFY(server.start());
        FakeServer::Response endless;
        // The body has no end, so the reply cannot finish by itself and hide a missing abort.
        endless.generatedBytes = FakeServer::Response::kEndless;
        server.on("GET", QStringLiteral("/x"), endless);
        WireManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(server.url(QStringLiteral("/x"))));
        // Both spies are in place before the first abort(), which may emit its signals before it
        // returns.
        QSignalSpy errors(reply, &QNetworkReply::errorOccurred);
        QSignalSpy ends(reply, &QNetworkReply::finished);
        // The second call follows with no event loop in between, so it meets the reply while
        // anything the first call queued is still pending.
        const auto twice = [reply] {
            reply->abort();
            reply->abort();
        };
        // Here the abort comes from inside one of the reply's own signals, so the reply must cope
        // with being ended while it is still emitting metaDataChanged.
        if (atHead)
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, twice);
        else
            twice();
        WAIT_VERIFY(reply->isFinished());
        // Whatever was queued for the reply has come and gone: still one end.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(int(reply->error()), int(QNetworkReply::OperationCanceledError));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(ends.size(), 1);
        QVERIFY(!reply->isOpen());
        delete reply;
    }

    // A reader that takes little at a time holds the reply back: what it has read from the
    // connection stays within its read buffer and the socket's, whatever the server sends and
    // whatever the status.
    void readAheadIsBounded_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("chunked");
        QTest::newRow("200 with a length") << 200 << false;
        QTest::newRow("200 chunked") << 200 << true;
        QTest::newRow("503 chunked") << 503 << true;
    }
    void readAheadIsBounded() {
        QFETCH(int, status);
        QFETCH(bool, chunked);
        constexpr qint64 kReadBuffer = 64 * 1024;
        constexpr qint64 kTaken = 4 * 1024;         // each time the reader is told of more
        // At 4 KiB a time this takes at least 2048 readyRead signals. A reply that stopped
        // signalling once its buffer was full would never get there.
        constexpr qint64 kEnough = 8 * 1024 * 1024; // many times every bound
        // Ours and the socket's, the parser's pieces and framing, and QIODevice's own buffer.
        constexpr qint64 kBound = kReadBuffer + WireReply::kSocketBuffer + 128 * 1024;
        ServerThread serving;
        QVERIFY(serving.start([&](FakeServer& server) {
            FakeServer::Response endless;
            endless.status = status;
            // With a length, the body is 2^40 bytes: a finite number to announce, yet far more
            // than the test reads before it stops.
            endless.generatedBytes = chunked ? FakeServer::Response::kEndless : qint64(1) << 40;
            endless.chunked = chunked;
            endless.chunkSize = 1024;
            server.on("GET", QStringLiteral("/endless"), endless);
        }));
        WireManager manager;
        // The cast holds because the address is plain http. Other schemes give replies of other
        // types, as otherSchemes() shows, and bytesFromConnection() belongs to WireReply.
        auto* reply = static_cast<WireReply*>(
            manager.get(QNetworkRequest(serving.server->url(QStringLiteral("/endless")))));
        // Set before the event loop runs again, so the limit holds from the first byte of the
        // answer.
        reply->setReadBufferSize(kReadBuffer);
        qint64 taken = 0;
        qint64 furthestAhead = 0;
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            taken += reply->read(kTaken).size();
            // Everything read from the connection counts, including the head and the chunk framing
            // that the reader never sees. With 300000 bytes read and 200000 taken the reply is
            // 100000 ahead. The greatest lead is kept, since a single overrun is enough to fail.
            furthestAhead = qMax(furthestAhead, reply->bytesFromConnection() - taken);
        });
        QVERIFY(waitUntil([&] { return taken >= kEnough || reply->isFinished(); },
                          "the reader's share of an endless body"));
        // The wait also ends if the reply does. Without this check a reply that failed early,
        // having read little, would pass the bound.
        QVERIFY(!reply->isFinished());
        QVERIFY2(furthestAhead <= kBound, qPrintable(QString::number(furthestAhead)));
        reply->abort();
        delete reply;
    }

    // What is kept, and for how long, from the answer's own headers.
    void keptLifetime_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArrayList>("headers");
        QTest::addColumn<int>("keptFor"); // seconds from now; -1 none (revalidated); -2 not kept
        // The dates are fixed when the table is built, shortly before the rows run. This is part
        // of why keptLifetime() allows a second of difference.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto date = [&](int offset) {
            return "Date: " + now.addSecs(offset).toString(Qt::RFC2822Date).toLatin1();
        };
        const auto expires = [&](int offset) {
            return "Expires: " + now.addSecs(offset).toString(Qt::RFC2822Date).toLatin1();
        };
        QTest::newRow("max-age") << 200 << QByteArrayList{"Cache-Control: public, max-age=600"}
                                 << 600;
        // 600 seconds, of which 100 were already spent on the way: 600 - 100 = 500.
        QTest::newRow("max-age, with an age")
            << 200 << QByteArrayList{"Cache-Control: max-age=600", "Age: 100"} << 500;
        // Without an Age header the answer's age follows from its Date: it was made 200 seconds
        // ago, so 600 - 200 = 400 are left.
        QTest::newRow("max-age, dated before")
            << 200 << QByteArrayList{"Cache-Control: max-age=600", date(-200)} << 400;
        // The lifetime is the distance between the two dates, here 60 - 0, and not a comparison of
        // Expires with nothing.
        QTest::newRow("Expires after Date") << 200 << QByteArrayList{expires(60), date(0)} << 60;
        QTest::newRow("max-age over Expires")
            << 200 << QByteArrayList{"Cache-Control: max-age=30", expires(600)} << 30;
        // Not a date, so it counts as already expired. The answer is still kept, but without an
        // expiration date.
        QTest::newRow("Expires: 0") << 200 << QByteArrayList{"Expires: 0"} << -1;
        QTest::newRow("only an ETag") << 200 << QByteArrayList{"ETag: \"e\""} << -1;
        // no-cache wins over the lifetime beside it: the answer may be stored but must be
        // confirmed before each use.
        QTest::newRow("no-cache") << 200 << QByteArrayList{"Cache-Control: no-cache, max-age=600"}
                                  << -1;
        // 60 - 90 is below zero; the result is no expiration date at all, rather than one in the
        // past.
        QTest::newRow("outlived") << 200 << QByteArrayList{"Cache-Control: max-age=60", "Age: 90"}
                                  << -1;
        QTest::newRow("no-store") << 200 << QByteArrayList{"Cache-Control: no-store"} << -2;
        QTest::newRow("Vary: *") << 200 << QByteArrayList{"Vary: *", "ETag: \"e\""} << -2;
        // An explicit lifetime does not make an error answer worth keeping.
        QTest::newRow("an error") << 404 << QByteArrayList{"Cache-Control: max-age=600"} << -2;
        QTest::newRow("a 5xx") << 503 << QByteArrayList{"ETag: \"e\""} << -2;
    }
    // Asks WireCache directly, with the present time passed in, so no server or disk cache takes
    // part.
    void keptLifetime() {
        QFETCH(int, status);
        QFETCH(QByteArrayList, headers);
        QFETCH(int, keptFor);
        WireCache::Headers pairs;
        for (const QByteArray& line : headers) {
            // Only the first colon divides name from value; a date such as "10:20:30 GMT" has more
            // of them.
            const qsizetype colon = line.indexOf(':');
            pairs.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1/list")));
        const auto kept = WireCache::toKeep(request, "GET", status, "OK", pairs, now);
        if (keptFor == -2) {
            QVERIFY(!kept);
            return;
        }
        QVERIFY(kept);
        // An invalid date is how a kept answer says that it has no lifetime and must be confirmed
        // by the server.
        if (keptFor == -1) {
            QVERIFY(!kept->expirationDate().isValid());
            return;
        }
        // Dates carry whole seconds.
        QVERIFY2(qAbs(now.secsTo(kept->expirationDate()) - keptFor) <= 1,
                 qPrintable(kept->expirationDate().toString(Qt::ISODate)));
    }

    // Through a disk cache: a fresh answer is given without asking, a stale one once the server
    // confirms it (with the kept status and body), a 304 renews its lifetime, and an error is
    // the server's own answer, never the kept one.
    void answeredFromTheCache() {
        // Declared before the manager, so it is destroyed after it: the manager owns the cache,
        // whose files are in this folder.
        QTemporaryDir folder;
        WireManager manager;
        auto* cache = new QNetworkDiskCache;
        cache->setCacheDirectory(folder.path());
        manager.setCache(cache);
        FakeServer server;
        QVERIFY(server.start());
        // This and the status are captured by reference, so changing them between fetches changes
        // how the server answers from then on.
        QByteArray cacheControl;
        int status = 200;
        server.on("GET", QStringLiteral("/list"), [&](const FakeServer::Request& request) {
            FakeServer::Response response;
            response.headers.append({QByteArray("ETag"), QByteArray("\"v1\"")});
            if (!cacheControl.isEmpty())
                response.headers.append({QByteArray("Cache-Control"), cacheControl});
            response.status = status;
            // Confirms only when the request carries the right tag. A request without it gets the
            // full body, so a cache that forgot to ask conditionally would show in fromCache.
            if (status == 200 && request.header("If-None-Match") == "\"v1\"")
                response.status = 304;
            else
                response.body = status == 200 ? "kept body" : "server trouble";
            return response;
        });
        const QNetworkRequest request(server.url(QStringLiteral("/list")));
        const auto fetch = [&] {
            QNetworkReply* reply = manager.get(request);
            bool fromCache = false;
            const Outcome outcome = await(reply, [&](QNetworkReply* r) {
                fromCache = r->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
            });
            return std::make_tuple(outcome.status.toInt(), outcome.body, fromCache);
        };
        // Nothing is kept yet, so the first answer is the server's. It carries a tag but no
        // lifetime, which makes every later use depend on a confirmation until one is given.
        QCOMPARE(fetch(), std::make_tuple(200, QByteArray("kept body"), false));
        // The server said 304 with no body, yet the caller sees the kept 200 and its body, marked
        // as coming from the cache.
        QCOMPARE(fetch(), std::make_tuple(200, QByteArray("kept body"), true)); // by a 304
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().last().header("If-None-Match"), QByteArray("\"v1\""));

        cacheControl = "max-age=600"; // the next 304 makes the kept answer fresh
        // This fetch still asks, since the kept copy has no lifetime until its 304 brings one. The
        // next one finds 600 seconds and stays away from the server, which leaves 2 + 1 = 3
        // requests.
        QCOMPARE(fetch(), std::make_tuple(200, QByteArray("kept body"), true));
        QCOMPARE(fetch(), std::make_tuple(200, QByteArray("kept body"), true));
        QCOMPARE(server.requests().size(), 3); // the last without asking

        // The kept answer is fresh now, so an ordinary request would never reach the server and
        // never meet the 503.
        QNetworkRequest always = request;
        always.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                            QNetworkRequest::AlwaysNetwork);
        status = 503;
        const Outcome failing = await(manager.get(always));
        QCOMPARE(failing.status.toInt(), 503);
        QCOMPARE(failing.body, QByteArray("server trouble"));
        QCOMPARE(server.requests().size(), 4);
        // A request that bypasses the cache must not be conditional either: a 304 would refer to a
        // copy that it was told not to use.
        QCOMPARE(server.requests().last().header("If-None-Match"), QByteArray());
        // The error answer was not kept: the kept one is still there.
        status = 200;
        // Had the 503 replaced or removed the kept answer, this one would come from the server and
        // fromCache would be false.
        QCOMPARE(fetch(), std::make_tuple(200, QByteArray("kept body"), true));

        // Off-line: the cache alone answers, or nothing does.
        QNetworkRequest offline(server.url(QStringLiteral("/never-kept")));
        offline.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysCache);
        // With nothing kept and the network ruled out, the reply still has to finish, with an
        // error, instead of waiting.
        QCOMPARE(int(await(manager.get(offline)).error), int(QNetworkReply::ContentNotFoundError));
        const int asked = int(server.requests().size());
        offline.setUrl(request.url());
        const Outcome kept = await(manager.get(offline));
        QCOMPARE(kept.body, QByteArray("kept body"));
        // The server is running all along, so only the unchanged count shows that it was not
        // asked.
        QCOMPARE(int(server.requests().size()), asked);
    }

    // Other schemes are Qt's own.
    void otherSchemes() {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("f.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("on disk");
        file.close();
        WireManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl::fromLocalFile(file.fileName())));
        // The manager hands a file address to Qt, so code that casts a reply to WireReply has to
        // know that the scheme is http or https.
        QVERIFY(!qobject_cast<WireReply*>(reply));
        QCOMPARE(await(reply).body, QByteArray("on disk"));
    }
};

// Supplies a main() with a QCoreApplication, whose event loop the sockets and queued calls need,
// without the GUI module. The moc output is included after it because the Q_OBJECT class is
// defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestWireReply)
#include "tst_wirereply.moc"
