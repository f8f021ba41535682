/*
 * Runs GameDownloader::download against a local fake server and checks what it asks for, what it
 * stores and how it fails. A good run makes three requests in order: the store page for a cookie
 * and a token, a POST for the download link, then the file itself. init opens a new home and
 * server for each test and points the store setting at that server. Most tests set up the working
 * store first and then replace the answer of one step, so the routes must be in place before run()
 * is called.
 */
#include "errors/AppError.h"
#include "game/GameDownloader.h"
#include "install/Paths.h"
#include "platform/PlatformError.h"
#include "platform/ServiceAddresses.h"
#include "support/ExpectPlatformError.h"
#include "support/FakeServer.h"
#include "support/Gzip.h"
#include "support/RomFixture.h"
#include "support/RunTask.h"
#include "support/ServedHome.h"
#include "support/TestHome.h"
#include "support/TestTls.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// Markup and JSON are written with single quotes that become double quotes: moc 6.4 misreads
// raw strings.
QByteArray dq(const QByteArray& text) {
    // Each single quote is replaced, so the text cannot hold an apostrophe of its own: {'url':42}
    // becomes {"url":42}. The copy is needed because replace() changes the array it is called on.
    return QByteArray(text).replace('\'', '"');
}

// Compared in full with the User-Agent of the page, link and file requests.
const QByteArray identity = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) "
                            "AppleWebKit/605.1.15 (KHTML, like Gecko) RivvetPlayer";
// Holds characters that form encoding must change (+, / and =) next to ones it must leave alone
// (-, ., _ and ~).
const QByteArray token = "a+b/c=Z9-._~";
// The token as a form field: + turns into %2B, / into %2F and = into %3D. A bare + would be read
// as a space by a form decoder.
const QByteArray encodedBody = "csrf_token=a%2Bb%2Fc%3DZ9-._~";
// Only the name and value. servePage adds the attributes, which a client keeps to itself and does
// not send back.
const QByteArray cookie = "stall_session=c00k1e";
// The smallest size the downloader accepts: failures() serves one byte less, 9,999,999, and
// expects a refusal.
constexpr qint64 romSize = 10'000'000;

// The two forms of the token differ in tag, in attribute order and in having a line break between
// the attributes, so a search tied to one layout finds only one of them.
const QByteArray tokenNameFirst =
    dq("<input type='hidden' name='csrf_token' value='" + token + "'>");
const QByteArray tokenValueFirst = dq("<meta value='" + token + "'\n      name='csrf_token'>");
// The manual comes first on purpose: taking the first upload would post to 1111, while serveLink
// answers only for 2222.
const QByteArray uploads =
    dq("<div><b>Rivvet64 manual.pdf</b><a data-upload_id='1111'>Download</a></div>"
       "<div><b>Rivvet64.z64</b> 12 MB<a data-upload_id='2222'>Download</a></div>");

// Puts the token and the upload list in separate parameters, so that a failure row can damage one
// and keep the other good.
QByteArray storePage(const QByteArray& tokenPart, const QByteArray& uploadPart) {
    return "<!doctype html><html><body><form>" + tokenPart + "</form>" + uploadPart +
           "</body></html>";
}

// Returns the first four bytes. If the file cannot be opened the result is empty and size keeps
// its old value, so the caller sets it beforehand.
QByteArray readHead(const QString& path, qint64* size) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    *size = f.size();
    return f.read(4);
}

// Gives the position of the first header with this name, in any letter case, or -1. Since -1 sorts
// before each real position, an order check means something only for headers known to be present.
qsizetype indexOf(const FakeServer::Request& r, const QByteArray& name) {
    for (qsizetype i = 0; i < r.headers.size(); ++i)
        if (r.headers.at(i).first.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace

// QObject has to be the first base, as moc requires. The server and the home come from ServedHome
// and are shared by the helpers below, which therefore work only between init and cleanup.
class TestGameDownload : public QObject, ServedHome {
    Q_OBJECT
    QString m_served; // the file the fake file host sends

    // Built from the server held at the time of the call, so after a test swaps m_server the
    // address follows the new one.
    QUrl page() const { return m_server->url(QStringLiteral("/rivvet64")); }
    QUrl fileAddress() const { return m_server->url(QStringLiteral("/cdn/Rivvet64.z64")); }
    // Fills in the server's address at run time. Qt Test calls a _data function before init, so a
    // row cannot know the address and carries the {server} marker instead.
    QByteArray withServer(QByteArray text) const {
        return text.replace("{server}", m_server->url(QString()).toEncoded());
    }

    // Sends the session cookie with error statuses too. Calling it again replaces the page that
    // was served before.
    void servePage(const QByteArray& body, int status = 200) {
        FakeServer::Response r;
        r.status = status;
        r.headers.append(qMakePair(QByteArray("Set-Cookie"), cookie + "; Path=/; HttpOnly"));
        r.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
        r.body = body;
        m_server->on("GET", QStringLiteral("/rivvet64"), r);
    }
    // The link endpoint answers only a request that carries what a browser would send.
    void serveLink(FakeServer::Response answer) {
        // Worked out now and copied into the handler, so the final server must already be in
        // m_server when serveLink is called.
        const QByteArray referer = page().toEncoded();
        m_server->on("POST", QStringLiteral("/rivvet64/file/2222"),
                     [answer, referer](const FakeServer::Request& r) {
                         // The handler has to return a response and so cannot use QVERIFY. It
                         // gathers the mismatches and answers 418 without a link: a missing cookie
                         // and a bad body give {"wrong":"cookie body"}.
                         QByteArray wrong;
                         // The route is registered without its query, so the query is checked
                         // here.
                         if (r.target != "/rivvet64/file/2222?source=game_download")
                             wrong += "target ";
                         // A Cookie header may carry several pairs, so this looks for ours within
                         // it. The other headers must match exactly.
                         if (!r.header("Cookie").contains(cookie)) wrong += "cookie ";
                         if (r.header("Referer") != referer) wrong += "referer ";
                         if (r.header("Content-Type") != "application/x-www-form-urlencoded")
                             wrong += "content-type ";
                         if (r.header("User-Agent") != identity) wrong += "user-agent ";
                         if (r.body != encodedBody) wrong += "body ";
                         if (wrong.isEmpty()) return answer;
                         return FakeServer::json("{\"wrong\":\"" + wrong.trimmed() + "\"}", 418);
                     });
    }
    // Writes the ROM to m_served, over what an earlier call put there. A stallAfter of -1 sends
    // the file without a pause.
    void serveFile(qint64 size, const QByteArray& head, qint64 stallAfter = -1) {
        makeRom(m_served, size, head);
        FakeServer::Response r;
        r.bodyFile = m_served;
        r.stallAfter = stallAfter;
        m_server->on("GET", QStringLiteral("/cdn/Rivvet64.z64"), r);
    }
    // The baseline in which a download succeeds. Tests call it first and register their own answer
    // afterwards; in the other order the baseline would replace theirs.
    void serveWorkingStore(const QByteArray& tokenPart = tokenNameFirst) {
        servePage(storePage(tokenPart, uploads));
        serveLink(FakeServer::json(dq("{'url':'" + fileAddress().toEncoded() + "'}")));
        serveFile(romSize, RomHeader::z64);
    }
    // Puts 16 bytes of plain text where the game belongs. No served ROM looks like that, so a
    // later read tells whether a download touched the file.
    void storeEarlierGame() {
        Paths::ensureSupport();
        QFile f(Paths::inSupport(Paths::gameFileName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the earlier game");
    }
    // Compares the whole listing of the support folder, so a work folder or a partial file left
    // behind fails the test as surely as a changed game.
    void verifyEarlierGameAndNoWorkFolder() {
        QFile f(Paths::inSupport(Paths::gameFileName));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the earlier game"));
        QCOMPARE(QDir(Paths::support()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{Paths::gameFileName});
    }
    // The default argument is evaluated at each call, so each run gets a cancel handle of its own.
    // Callers check finished before they look at the value or the error.
    TaskOutcome<QString> run(ProgressCallback progress = {},
                             CancelHandle cancel = makeCancelHandle()) {
        return runTask(GameDownloader::download(progress, cancel));
    }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        trustTestAuthority();
    }
    // The home and server must be open before the next two lines use them. The last line makes the
    // store setting name this server's page, which is how download() comes to ask it.
    void init() {
        QVERIFY(openServedHome());
        m_served = m_home->path() + QStringLiteral("/served.z64");
        serveGamePage(page().path());
    }
    // Runs after each row, also after a failed one, and after the tests that swapped or destroyed
    // m_server or changed the service addresses.
    void cleanup() { closeServedHome(); }

    // Asks twice with a different setting each time, so an address remembered from the first call
    // would fail the second check. The next init points the setting at a fake server again.
    void pageAddressFollowsTheSetting() {
        QCOMPARE(GameDownloader::pageURL(), page());
        ServiceAddresses::setCurrent(ServiceAddresses::defaults());
        QCOMPARE(GameDownloader::pageURL(), QUrl("https://larkfield.gamestall.io/rivvet64"));
    }

    void downloadsLikeABrowser_data() {
        QTest::addColumn<QByteArray>("tokenPart");
        QTest::newRow("name before value") << tokenNameFirst;
        QTest::newRow("value before name") << tokenValueFirst;
    }
    // Follows one good download from the page to the stored file, replacing an earlier game, and
    // then looks at the requests the server recorded.
    void downloadsLikeABrowser() {
        QFETCH(QByteArray, tokenPart);
        // Watches over the constant, which is joined from two literals: 48 characters, with the
        // space at the end, and 53 make 101. Losing that space would show here.
        QCOMPARE(identity.size(), 101);
        serveWorkingStore(tokenPart);
        storeEarlierGame();
        // Neither start value equals romSize, so a callback that is never called cannot pass the
        // checks below.
        qint64 lastWritten = -1, lastExpected = 0;
        // Each report overwrites the one before, so what stays is the last, and that one must give
        // the full size.
        const auto outcome = run([&](qint64 written, qint64 expected) {
            lastWritten = written;
            lastExpected = expected;
        });
        QVERIFY(outcome.finished);
        // Prints the downloader's own words before the value is used. An error of another type
        // passes this point and is caught by the next comparison, where the value is empty.
        if (const auto e = outcome.errorAs<AppError>())
            QFAIL(qPrintable(e->message() + u' ' + e->details()));
        QCOMPARE(outcome.value, std::optional(Paths::inSupport(Paths::gameFileName)));

        qint64 size = 0;
        // The value is known to be set here, since the comparison above would have ended the test
        // otherwise.
        QCOMPARE(readHead(*outcome.value, &size), RomHeader::z64);
        QCOMPARE(size, romSize);
        QCOMPARE(lastWritten, romSize);
        QCOMPARE(lastExpected, romSize);
        // The game alone is left, so the work folder was removed after success as well.
        QCOMPARE(QDir(Paths::support()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{Paths::gameFileName});

        const auto requests = m_server->requests();
        QCOMPARE(requests.size(), 3);
        const FakeServer::Request& pageRequest = requests.at(0);
        const FakeServer::Request& linkRequest = requests.at(1);
        const FakeServer::Request& fileRequest = requests.at(2);
        QCOMPARE(pageRequest.method + ' ' + pageRequest.target, QByteArray("GET /rivvet64"));
        QCOMPARE(pageRequest.header("User-Agent"), identity);
        // A first visit has no session and comes from no other page, so both headers must be
        // absent.
        QVERIFY(pageRequest.header("Cookie").isEmpty());
        QVERIFY(pageRequest.header("Referer").isEmpty());
        // The link endpoint checked cookie, referer, type and body; here only the order.
        QCOMPARE(linkRequest.method, QByteArray("POST"));
        // These comparisons rest on serveLink, which gives no link unless the three headers are
        // present; a missing User-Agent would otherwise count as position -1 and pass.
        QVERIFY(indexOf(linkRequest, "User-Agent") < indexOf(linkRequest, "Content-Type"));
        QVERIFY(indexOf(linkRequest, "Content-Type") < indexOf(linkRequest, "Referer"));
        QCOMPARE(fileRequest.method + ' ' + fileRequest.target,
                 QByteArray("GET /cdn/Rivvet64.z64"));
        QCOMPARE(fileRequest.header("User-Agent"), identity);
        // The file comes from the same server, and the cookie's Path=/ covers /cdn too. A client
        // that kept one cookie store for both would send it here, so its absence shows that the
        // file request stands apart from the session.
        QVERIFY(fileRequest.header("Cookie").isEmpty());
        QVERIFY(fileRequest.header("Referer").isEmpty());
    }

    // Each call starts with no cookies: the page session does not outlive its call.
    void secondCallStartsAfresh() {
        serveWorkingStore();
        QVERIFY(run().value);
        // Forgets the first run's three requests, so that the indexes below belong to the second
        // run.
        m_server->clearRequests();
        QVERIFY(run().value);
        const auto requests = m_server->requests();
        QCOMPARE(requests.size(), 3);
        // The first run was given this cookie, so a cookie store that lived on would send it with
        // the page request.
        QVERIFY(requests.at(0).header("Cookie").isEmpty());
        // Within the second call the session works again: its own page request brought the cookie
        // that its link request carries.
        QVERIFY(requests.at(1).header("Cookie").contains(cookie));
    }

    // The step column names the request whose answer is replaced, status and body describe that
    // answer, and the last two columns are the expected error. For the file step the body is only
    // a marker that failures() looks at.
    void failures_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");
        const QString noLink = QStringLiteral("Gamestall did not return a download link.");
        QTest::newRow("page 404") << "page" << 404 << QByteArray("gone")
                                  << "The Gamestall page answered with error 404." << QString();
        QTest::newRow("page 503") << "page" << 503 << QByteArray()
                                  << "The Gamestall page answered with error 503." << QString();
        // The field's name is only the beginning of csrf_token, so a loose match on the name would
        // take it.
        QTest::newRow("no token")
            << "page" << 200 << storePage("<input name='csrf'>", uploads)
            << "The Gamestall page has changed: the security token was not found." << QString();
        // An empty value counts as no token; it must not be posted as an empty field.
        QTest::newRow("empty token")
            << "page" << 200 << storePage(dq("<input name='csrf_token' value=''>"), uploads)
            << "The Gamestall page has changed: the security token was not found." << QString();
        QTest::newRow("no upload")
            << "page" << 200 << storePage(tokenNameFirst, "<a>Download</a>")
            << "The Gamestall page has changed: the file Rivvet64.z64 was not found." << QString();
        // With two uploads and no file name near either, the downloader must not pick one.
        QTest::newRow("two unnamed uploads")
            << "page" << 200
            << storePage(tokenNameFirst, dq("<a data-upload_id='1'></a><a data-upload_id='2'></a>"))
            << "The Gamestall page has changed: the file Rivvet64.z64 was not found." << QString();
        QTest::newRow("link 403") << "link" << 403 << QByteArray("{}")
                                  << "Gamestall refused the download request (error 403)."
                                  << QString();
        QTest::newRow("link 500") << "link" << 500 << QByteArray()
                                  << "Gamestall refused the download request (error 500)."
                                  << QString();
        // These arrive with status 200, so only the content can be the reason for refusal. What is
        // wanted is a JSON object whose url is an absolute http or https address in a string.
        const QList<QByteArray> badReplies = {
            dq("[{'url':'{server}/cdn/Rivvet64.z64'}]"),
            dq("{'link':'{server}/cdn/Rivvet64.z64'}"),
            dq("{'url':42}"),
            dq("{'url':null}"),
            dq("{'url':''}"),
            dq("{'url':'/cdn/Rivvet64.z64'}"),
            dq("{'url':'ftp://127.0.0.1/Rivvet64.z64'}"),
            dq("{'url':'file:///etc/passwd'}"),
            "<html>Please log in</html>",
            dq("'{server}/cdn/Rivvet64.z64'"),
            QByteArray(),
        };
        // Matched to badReplies by index, eleven of each. A reply added above needs its name at
        // the same place here, or the loop reads past the end.
        const char* names[] = {"array",     "no url",       "number url", "null url",
                               "empty url", "relative url", "ftp url",    "file url",
                               "not JSON",  "bare string",  "empty reply"};
        // The details are expected to quote the reply itself; failures() fills in {server} on both
        // sides.
        for (int i = 0; i < badReplies.size(); ++i)
            QTest::newRow(names[i]) << "link" << 200 << badReplies.at(i) << noLink
                                    << QString::fromUtf8(badReplies.at(i));
        // The tag's 6 bytes and 1,994 more make 2,000. Only the first 500 may reach the details:
        // the tag and 494 x.
        const QByteArray long2000 = "<html>" + QByteArray(1994, 'x');
        QTest::newRow("2,000-byte reply")
            << "link" << 200 << long2000 << noLink << QString::fromLatin1(long2000.left(500));
        // A character cut in two at byte 500 becomes a replacement character.
        const QByteArray cut = QByteArray(499, 'y') + "\xC3\xA9" + QByteArray(100, 'z');
        // Counted from 0, C3 is byte 499 and A9 is byte 500, so the first 500 bytes end in half a
        // character.
        QTest::newRow("cut character")
            << "link" << 200 << cut << noLink << QString(499, u'y') + QChar(0xFFFD);
        // A reply's lines stay on one line: they cannot pass for a line of ours.
        QTest::newRow("lines in the reply")
            << "link" << 200
            << QByteArray("<p>\r\nNo internet connection. Check your network and try again.</p>")
            << noLink
            << QStringLiteral("<p>\uFFFD\uFFFDNo internet connection. Check your network and try "
                              "again.</p>");
        // Replies past their limits (store page 16 MiB, link reply 64 KiB) are not read on, and
        // not parsed: a page that holds its token past the limit is still one not read.
        const QString unreadable =
            QStringLiteral("Could not read the Gamestall page. Try again in a moment.");
        // One byte more than 16 * 1024 * 1024 = 16,777,216, the smallest reply that is over the
        // limit.
        QTest::newRow("page over its limit")
            << "page" << 200 << QByteArray(16 * 1024 * 1024 + 1, ' ') << unreadable
            << "the reply is larger than 16777216 bytes";
        // Everything needed to go on stands in the first bytes. If the page were parsed after all,
        // a link request would follow and the count of one request in failures() would not hold.
        QTest::newRow("page over its limit, token and upload at its start")
            << "page" << 200
            << QByteArray(R"(<input name="csrf_token" value="tok">)"
                          R"(<div data-upload_id="4242">Rivvet64.z64</div>)") +
                   QByteArray(16 * 1024 * 1024, ' ')
            << unreadable << "the reply is larger than 16777216 bytes";
        QTest::newRow("link reply over its limit")
            << "link" << 200 << QByteArray(64 * 1024 + 1, ' ') << unreadable
            << "the reply is larger than 65536 bytes";
        // JSON allows spaces after the object, so this reply would parse well and only its length
        // speaks against it. The spaces alone fill the 65,536 bytes; the link puts it over.
        QTest::newRow("link reply over its limit, link at its start")
            << "link" << 200
            << dq("{'url':'{server}/cdn/Rivvet64.z64'}") + QByteArray(64 * 1024, ' ') << unreadable
            << "the reply is larger than 65536 bytes";
        QTest::newRow("file 404") << "file" << 404 << QByteArray()
                                  << "The server answered with error 404."
                                  << "{server}/cdn/Rivvet64.z64";
        // Served at the full romSize, so the byte order of the header is the only thing wrong.
        QTest::newRow("file wrong order")
            << "file" << 200 << RomHeader::v64
            << "The file does not look like a .z64 Nintendo 64 game (wrong header)." << QString();
        // The size is 9,999,999 bytes with a good header. A KB is 1,000 bytes here and the rest is
        // dropped, which gives 9999.
        QTest::newRow("file too small")
            << "file" << 200 << QByteArray("small")
            << "That file is not the right size for a Nintendo 64 game (9999 KB)." << QString();
    }
    // Starts from the working store and breaks only the step the row names. The steps before it
    // must still succeed for the expected message to appear.
    void failures() {
        QFETCH(QString, step);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, details);
        serveWorkingStore();
        storeEarlierGame();
        if (step == u"page") servePage(body, status);
        if (step == u"link") {
            FakeServer::Response r;
            r.status = status;
            r.body = withServer(body);
            // The new answer still sits behind the request checks, so a badly formed request would
            // get the 418 and not the row's status.
            serveLink(r);
        }
        if (step == u"file" && status != 200) {
            FakeServer::Response r;
            r.status = status;
            m_server->on("GET", QStringLiteral("/cdn/Rivvet64.z64"), r);
        }
        // The body picks the ROM to make: v64 means a full-size file with that header, "small" one
        // that is a byte too short.
        if (body == RomHeader::v64) serveFile(romSize, RomHeader::v64);
        if (body == "small") serveFile(9'999'999, RomHeader::z64);

        const auto outcome = run();
        QVERIFY(outcome.finished);
        const auto e = outcome.errorAs<AppError>();
        QVERIFY2(e, outcome.value ? "the download succeeded" : "not an AppError");
        QCOMPARE(e->message(), message);
        // The same replacement that was made in the served body, so a quoted reply matches; text
        // without the marker stays as it is.
        QCOMPARE(e->details(), QString::fromUtf8(withServer(details.toUtf8())));
        verifyEarlierGameAndNoWorkFolder();
        // Nothing is asked after the step that failed.
        const int expected = step == u"page" ? 1 : step == u"link" ? 2 : 3;
        QCOMPARE(m_server->requests().size(), expected);
    }

    // A store reply that came compressed and cannot be unpacked is a reply that could not be
    // read, with the reason in the details.
    void compressedReplyThatCannotBeUnpacked_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QString unreadable =
            QStringLiteral("Could not read the Gamestall page. Try again in a moment.");
        // Unpacks to 200,000,000 bytes, far above the 16 MiB and 64 KiB limits for the page and
        // the link. Made once because two rows use it.
        const QByteArray bomb = gzipOfZeros(200'000'000);
        QTest::newRow("page bomb") << "page" << bomb << unreadable;
        QTest::newRow("page damaged") << "page" << damagedGzip() << unreadable;
        QTest::newRow("link bomb") << "link" << bomb << unreadable;
        QTest::newRow("link damaged") << "link" << damagedGzip() << unreadable;
    }
    void compressedReplyThatCannotBeUnpacked() {
        QFETCH(QString, step);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        serveWorkingStore();
        storeEarlierGame();
        FakeServer::Response r;
        r.body = body;
        // Tells the client to unpack the body. Without this header the bytes would be taken for
        // the reply's own text.
        r.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
        if (step == u"page") {
            r.headers.append({QByteArray("Set-Cookie"), cookie + "; Path=/"});
            m_server->on("GET", QStringLiteral("/rivvet64"), r);
        } else {
            serveLink(r);
        }
        const auto outcome = run();
        QVERIFY(outcome.finished);
        const auto e = outcome.errorAs<AppError>();
        QVERIFY2(e, outcome.value ? "the download succeeded" : "not an AppError");
        QCOMPARE(e->message(), message);
        // Looks only for the fixed part, because the reason given with it may differ between a
        // bomb and damaged data.
        QVERIFY2(e->details().contains("could not be decompressed"), qPrintable(e->details()));
        verifyEarlierGameAndNoWorkFolder();
    }

    // A game file larger than the strict check accepts is not downloaded on: it stops at the
    // first bytes past 40,000,000 (or at an announced length past them) and leaves nothing.
    void oversizedGameStopsAtOnce_data() {
        QTest::addColumn<qint64>("claimed"); // -1: no Content-Length, the body never ends
        QTest::addColumn<QString>("kb");     // empty: just past 40000 KB
        QTest::newRow("endless body") << qint64(-1) << QString();
        // 1,073,741,824 bytes divided by 1,000, with the rest dropped.
        QTest::newRow("1 GiB announced") << qint64(1024 * 1024 * 1024) << "1073741";
    }
    void oversizedGameStopsAtOnce() {
        QFETCH(qint64, claimed);
        QFETCH(QString, kb);
        serveWorkingStore();
        storeEarlierGame();
        FakeServer::Response r;
        // The body has no end in either row, so the run can finish only if the downloader itself
        // stops. With an announced length, the KB in the message must be the announced size and
        // not the bytes received.
        r.generatedBytes = FakeServer::Response::kEndless;
        r.claimedLength = claimed;
        r.sendContentLength = claimed >= 0;
        m_server->on("GET", QStringLiteral("/cdn/Rivvet64.z64"), r);

        const auto outcome = run();
        QVERIFY(outcome.finished);
        const auto e = outcome.errorAs<AppError>();
        QVERIFY2(e, outcome.value ? "the download succeeded" : "not an AppError");
        static const QRegularExpression sentence(QStringLiteral(
            R"(^That file is not the right size for a Nintendo 64 game \((\d+) KB\)\.$)"));
        const QRegularExpressionMatch match = sentence.match(e->message());
        QVERIFY2(match.hasMatch(), qPrintable(e->message()));
        if (kb.isEmpty()) {
            const qint64 received = match.captured(1).toLongLong();
            // The lower bound includes 40,000, since 40,000,001 bytes still divide down to it. The
            // 4,096 KB above leave room for data that arrived in one go before the stop.
            QVERIFY2(received >= 40'000 && received <= 40'000 + 4 * 1024, qPrintable(e->message()));
        } else {
            QCOMPARE(match.captured(1), kb);
        }
        verifyEarlierGameAndNoWorkFolder();
    }

    // A link inside an https answer must be https too; plain http only from a store set to it.
    void plainLinkOnlyFromAPlainStore_data() {
        QTest::addColumn<bool>("secureStore");
        QTest::addColumn<bool>("secureFile");
        QTest::addColumn<bool>("refused");
        QTest::newRow("https store, http link") << true << false << true;
        QTest::newRow("https store, https link") << true << true << false;
        QTest::newRow("http store, http link") << false << false << false;
        QTest::newRow("http store, https link") << false << true << false;
    }
    // Uses one server for the store and another for the file, so that each can have its own
    // scheme.
    void plainLinkOnlyFromAPlainStore() {
        QFETCH(bool, secureStore);
        QFETCH(bool, secureFile);
        QFETCH(bool, refused);
        if (secureStore) {
            // The swap comes before the routes are registered: the routes belong to a server, and
            // serveLink copies the page address as the expected referer. The setting must follow
            // too, as init made it name the first server.
            m_server = std::make_unique<FakeServer>();
            QVERIFY(m_server->start(FakeServer::Tls::Trusted));
            ServiceAddresses addresses = ServiceAddresses::current();
            addresses.gamePage = page();
            ServiceAddresses::setCurrent(addresses);
        }
        FakeServer files;
        QVERIFY(files.start(secureFile ? FakeServer::Tls::Trusted : FakeServer::Tls::None));
        const QByteArray link = files.url(QStringLiteral("/cdn/Rivvet64.z64")).toEncoded();
        servePage(storePage(tokenNameFirst, uploads));
        serveLink(FakeServer::json(dq("{'url':'" + link + "'}")));
        // Makes the ROM directly because serveFile would register the route on the store's server.
        makeRom(m_served, romSize, RomHeader::z64);
        FakeServer::Response file;
        file.bodyFile = m_served;
        files.on("GET", QStringLiteral("/cdn/Rivvet64.z64"), file);
        storeEarlierGame();

        const auto outcome = run();
        QVERIFY(outcome.finished);
        if (!refused) {
            QCOMPARE(outcome.value, std::optional(Paths::inSupport(Paths::gameFileName)));
            QCOMPARE(files.requests().size(), 1);
            return;
        }
        QVERIFY(
            expectPlatformError(outcome, ErrorDomain::url, UrlError::insecureConnectionRefused));
        // The refusal comes before the file's server is asked, not after a reply.
        QVERIFY(files.requests().isEmpty());
        verifyEarlierGameAndNoWorkFolder();
    }

    // The setting made in init outlives the server. After the reset, page() and the serve helpers
    // can no longer be called in this test.
    void unreachableStoreIsThePlatformError() {
        // The page's address names the server's port, where nothing listens once it is gone.
        m_server.reset();
        const auto outcome = run();
        QVERIFY(outcome.finished);
        QVERIFY(expectPlatformError(outcome, ErrorDomain::url, UrlError::cannotConnectToHost));
    }

    // The answer has begun and then stalls; the cancel must reach the request in flight.
    void cancelDuringAStoreRequest_data() {
        // Serves twice: it picks the answer that stalls and gives the number of requests the
        // server may see in all.
        QTest::addColumn<int>("requestsBeforeCancel");
        QTest::newRow("page") << 1;
        QTest::newRow("link") << 2;
    }
    void cancelDuringAStoreRequest() {
        QFETCH(int, requestsBeforeCancel);
        serveWorkingStore();
        storeEarlierGame();
        if (requestsBeforeCancel == 1) {
            FakeServer::Response stalled;
            stalled.body = storePage(tokenNameFirst, uploads);
            // Ten bytes reach only the end of "<!doctype ", well before the token, so the
            // downloader has to wait for more.
            stalled.stallAfter = 10;
            m_server->on("GET", QStringLiteral("/rivvet64"), stalled);
        } else {
            FakeServer::Response stalled =
                FakeServer::json(dq("{'url':'" + fileAddress().toEncoded() + "'}"));
            // Three bytes of the JSON are no complete reply, so the link step cannot finish by
            // itself.
            stalled.stallAfter = 3;
            serveLink(stalled);
        }
        const CancelHandle cancel = makeCancelHandle();
        QTimer poll;
        // The timer fires while run() lets the event loop turn. It may tick again before the task
        // has ended, so cancel() can be called more than once.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (m_server->requests().size() >= requestsBeforeCancel) cancel->cancel();
        });
        poll.start(20);
        const auto outcome = run({}, cancel);
        QVERIFY(outcome.finished);
        QVERIFY(expectPlatformError(outcome, ErrorDomain::url, UrlError::cancelled));
        // No further request followed the cancel; after a cancelled page, no link was asked for.
        QCOMPARE(m_server->requests().size(), requestsBeforeCancel);
        verifyEarlierGameAndNoWorkFolder();
    }

    void cancelDuringTheFileDownload() {
        serveWorkingStore();
        storeEarlierGame();
        // Replaces the file route with one that stops after 200,000 of 10,000,000 bytes, so the
        // download cannot finish before the cancel.
        serveFile(romSize, RomHeader::z64, 200'000);
        const CancelHandle cancel = makeCancelHandle();
        bool sawWork = false;
        const auto outcome = run(
            [&](qint64 written, qint64) {
                if (written <= 0) return;
                // The work folder exists while the file streams in.
                sawWork = QDir(Paths::support())
                              .entryList({Paths::gameWorkPrefix + QStringLiteral("-*")}, QDir::Dirs)
                              .size() == 1;
                cancel->cancel();
            },
            cancel);
        QVERIFY(outcome.finished);
        QVERIFY(sawWork);
        QVERIFY(expectPlatformError(outcome, ErrorDomain::url, UrlError::cancelled));
        verifyEarlierGameAndNoWorkFolder();
    }
};

// Needs no display, since the tests use no widgets. The .moc include below is required because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestGameDownload)
#include "tst_gamedownload.moc"
