// The release list through HTTP caching, and the player's GitHub token: what the fake API is
// asked (how often, with which headers) and what the lookup makes of the answers.
#include "errors/AppError.h"
#include "install/AresInstaller.h"
#include "install/release/ApiAccess.h"
#include "install/release/ReleaseListRequest.h"
#include "net/FileDownloader.h"
#include "net/Requests.h"
#include "platform/PlatformError.h"
#include "support/ExpectPlatformError.h"
#include "support/FakeReleaseList.h"
#include "support/FakeServer.h"
#include "support/RunTask.h"
#include "support/ServedHome.h"
#include "support/TestHome.h"
#include "support/TestTls.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The value holds an underscore, a dash, a plus, a slash and a closing equals sign, so the exact
// comparisons with "Bearer " + token also notice a token that was escaped or trimmed on its way
// into the header.
const QByteArray token = "ghp_t0ken-of+the/player=";

// The asset's size of 5 matches the five bytes "12345" that tokenReachesTheApiRequestOnly serves
// as the archive. Only that test downloads, so only it passes an assetHost where a server listens.
QByteArray listOf(const QByteArray& tag, const QUrl& assetHost = QUrl("https://files.example")) {
    return releaseListJson(tag, {releaseAssetJson("ares-macos-universal.zip", "5", {}, assetHost)});
}

// An API that answers If-None-Match with 304 while its list is unchanged.
FakeServer::Handler api(const QByteArray* body, const QByteArray* etag, QByteArray cacheControl) {
    // Body and tag are captured as pointers, so a test changes what the server says next by
    // assigning to m_body or m_etag, without registering the handler again. Both must outlive the
    // handler. The cache header is copied and stays fixed for one registration.
    return [body, etag, cacheControl](const FakeServer::Request& request) {
        FakeServer::Response response = FakeServer::json(*body);
        // The emptiness check comes first because a request without If-None-Match reads as an
        // empty header, which would equal an empty tag and earn a 304 nobody asked for.
        if (!etag->isEmpty() && request.header("If-None-Match") == *etag) {
            response.status = 304;
            response.body.clear();
        }
        // Both headers go out with the 304 as well as with the 200, as HTTP wants from an answer
        // that renews a kept one.
        if (!etag->isEmpty()) response.headers.append({"ETag", *etag});
        if (!cacheControl.isEmpty()) response.headers.append({"Cache-Control", cacheControl});
        return response;
    };
}

// Fills the access by hand instead of through fromEnvironment(), so a test can bind the token to a
// fake server's address. The variable name matters as well: refusedToken expects to find GH_TOKEN
// in the error's details.
ApiAccess withToken(const QUrl& tokenHost) {
    ApiAccess access;
    access.token = token;
    access.variable = QStringLiteral("GH_TOKEN");
    access.tokenHost = tokenHost;
    return access;
}

// Gives one entry per request in order of arrival, empty where the header was missing. Comparing
// the whole list therefore checks the number of requests together with what they carried.
QList<QByteArray> authorizations(const FakeServer& server) {
    QList<QByteArray> seen;
    for (const FakeServer::Request& r : server.requests())
        seen << r.header("Authorization");
    return seen;
}

} // namespace

// The request counts and the empty first If-None-Match hold only if a test starts with no kept
// list and a server that has seen nothing. QtTest calls init() and cleanup() around each test and
// each data row, so no row may lean on what an earlier one fetched.
class TestReleaseCache : public QObject, ServedHome {
    Q_OBJECT

    QByteArray m_body;
    // The double quotes belong to the value, as in an entity tag on the wire, and the handler
    // compares it byte for byte. Changing m_body alone is a change the server does not admit to: a
    // conditional request still gets a 304.
    QByteArray m_etag;

    // Runs one whole lookup to its outcome, with a cancel handle that nobody else holds. The
    // default access has no token, so tests about caching alone need not mention it.
    TaskOutcome<AresRelease> fetch(ApiAccess access = {}) {
        return runTask(AresInstaller::fetchLatest(ReleaseSource::mac(), std::move(access),
                                                  makeCancelHandle()));
    }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        trustTestAuthority();
    }
    // Body and tag are set again here because the tests overwrite them. If the home cannot be
    // opened, QVERIFY fails init() and QtTest skips the test itself.
    void init() {
        QVERIFY(openServedHome());
        serveGithubApi();
        m_body = listOf("v140");
        m_etag = "\"list-1\"";
    }
    void cleanup() { closeServedHome(); }

    // Without a freshness lifetime the kept list is revalidated: GitHub's 304 does not count
    // against its hourly limit, and the kept list is the answer.
    void notModifiedReusesTheKeptList() {
        m_server->on("GET", kMacReleaseListPath, api(&m_body, &m_etag, {}));
        QCOMPARE(fetch().value->tag, QStringLiteral("v140"));
        // The tag stays "list-1", so a conditional request gets a 304 and this text is not sent. A
        // lookup that forgot the condition would receive it with a 200 and fail to read it.
        m_body = "not read: a 304 has no body";
        const auto second = fetch();
        QVERIFY(second.value);
        QCOMPARE(second.value->tag, QStringLiteral("v140"));
        const auto requests = m_server->requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].header("If-None-Match"), QByteArray());
        QCOMPARE(requests[1].header("If-None-Match"), m_etag);

        // A changed list is a new answer and replaces the kept one.
        m_body = listOf("v141");
        // With the new tag, the condition "list-1" no longer matches and the server sends v141 in
        // full. The lookup after that sends "list-2" and gets a 304, which makes four requests in
        // all.
        m_etag = "\"list-2\"";
        QCOMPARE(fetch().value->tag, QStringLiteral("v141"));
        QCOMPARE(fetch().value->tag, QStringLiteral("v141"));
        QCOMPARE(m_server->requests().size(), 4);
        QCOMPARE(m_server->requests().last().header("If-None-Match"), m_etag);
    }

    // max-age=600 keeps the first answer fresh for ten minutes. The second lookup must still say
    // v140 although the server would now say v141, and the count of one shows that it did not even
    // ask.
    void freshListSendsNoRequest() {
        m_server->on("GET", kMacReleaseListPath, api(&m_body, &m_etag, "public, max-age=600"));
        QCOMPARE(fetch().value->tag, QStringLiteral("v140"));
        m_body = listOf("v141");
        QCOMPARE(fetch().value->tag, QStringLiteral("v140"));
        QCOMPARE(m_server->requests().size(), 1);
    }

    // Qt would answer a 5xx with the kept list; the lookup fails as the server answered.
    void serverErrorStillFails_data() {
        QTest::addColumn<int>("status");
        for (const int status : {500, 502, 503})
            QTest::newRow(qPrintable(QString::number(status))) << status;
    }
    void serverErrorStillFails() {
        QFETCH(int, status);
        m_server->on("GET", kMacReleaseListPath, api(&m_body, &m_etag, {}));
        // Fills the cache first. Without a kept list there would be nothing to answer the failure
        // with, and the test would pass for the wrong reason.
        QVERIFY(fetch().value);
        FakeServer::Response failing = FakeServer::json("{\"message\":\"Server Error\"}", status);
        failing.headers.append({"ETag", m_etag}); // even one that names the kept list
        // Registering the same method and path again replaces the handler, so the next request
        // meets the error.
        m_server->on("GET", kMacReleaseListPath, failing);
        const auto outcome = fetch();
        QVERIFY(outcome.finished);
        const auto e = outcome.errorAs<AppError>();
        QVERIFY(e);
        QCOMPARE(e->message(),
                 QStringLiteral("GitHub answered with error %1 when asking for the latest Ares.")
                     .arg(status));
        // One request filled the cache and one met the error: a 5xx is not tried again.
        QCOMPARE(m_server->requests().size(), 2);
    }

    // A kept list that does not read is dropped and asked for once more, without a condition.
    void damagedKeptListIsDropped() {
        m_body = "{\"tag_name\":\"v140\",\"assets\":[{\"name\":"; // cut short, kept for 10 min
        // The lifetime makes the cut body count as fresh, so the second lookup reads it from the
        // cache first. Only on finding it unreadable does it turn to the server.
        m_server->on("GET", kMacReleaseListPath, api(&m_body, &m_etag, "max-age=600"));
        const auto first = fetch();
        QVERIFY(first.errorAs<AppError>());
        QCOMPARE(first.errorAs<AppError>()->message(),
                 QStringLiteral("Could not read the Ares release list."));
        QCOMPARE(m_server->requests().size(), 1); // an answer from the network is not asked again

        m_body = listOf("v140");
        m_etag = "\"list-2\"";
        const auto second = fetch();
        QVERIFY(second.value);
        QCOMPARE(second.value->tag, QStringLiteral("v140"));
        const auto requests = m_server->requests();
        QCOMPARE(requests.size(), 2);
        // The tag has changed, so the server would have sent the full list even to a conditional
        // request. Only this line shows that the request carried no condition.
        QCOMPARE(requests[1].header("If-None-Match"), QByteArray());
        QCOMPARE(fetch().value->tag, QStringLiteral("v140")); // the good list is kept now
        QCOMPARE(m_server->requests().size(), 2);
    }

    // A cache folder that cannot be made leaves the lookup as it was without a cache: every
    // call asks, and nothing is printed about the cache.
    void unusableCacheFolderMeansNoCache() {
        // Makes the parent folder and then puts a plain file where the cache folder should go, so
        // that creating the folder must fail.
        QVERIFY(QDir().mkpath(QFileInfo(ReleaseListRequest::cacheFolder()).path()));
        QFile blocker(ReleaseListRequest::cacheFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Turns a warning with any text into a failure of this test. It is set after the
        // preparations and before the first lookup, which is the part that has to stay silent.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        m_server->on("GET", kMacReleaseListPath, api(&m_body, &m_etag, "max-age=600"));
        QCOMPARE(fetch().value->tag, QStringLiteral("v140"));
        QCOMPARE(fetch().value->tag, QStringLiteral("v140"));
        // With max-age=600 a working cache would have answered the second lookup by itself,
        // leaving the count at one.
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(m_server->requests().last().header("If-None-Match"), QByteArray());
    }

    void tokenFromTheEnvironment_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<bool>("unusable");
        QTest::newRow("none") << QStringList() << QByteArray() << QString() << false;
        QTest::newRow("GH_TOKEN") << QStringList{"GH_TOKEN=a1"} << QByteArray("a1") << "GH_TOKEN"
                                  << false;
        QTest::newRow("GITHUB_TOKEN")
            << QStringList{"GITHUB_TOKEN=b2"} << QByteArray("b2") << "GITHUB_TOKEN" << false;
        // GITHUB_TOKEN is listed first here, so GH_TOKEN has to win by precedence and not by its
        // place in the list.
        QTest::newRow("GH_TOKEN first") << QStringList{"GITHUB_TOKEN=b2", "GH_TOKEN=a1"}
                                        << QByteArray("a1") << "GH_TOKEN" << false;
        QTest::newRow("empty GH_TOKEN is unset") << QStringList{"GH_TOKEN=", "GITHUB_TOKEN=b2"}
                                                 << QByteArray("b2") << "GITHUB_TOKEN" << false;
        // Such a value would end the header and start another: never sent.
        QTest::newRow("line break")
            << QStringList{"GH_TOKEN=a1\r\nX-Other: 1"} << QByteArray() << "GH_TOKEN" << true;
        // An unusable value leaves the token empty but keeps the variable's name and sets the
        // flag, so the cause can still be told apart from no token at all.
        QTest::newRow("space") << QStringList{"GH_TOKEN=a 1"} << QByteArray() << "GH_TOKEN" << true;
    }
    void tokenFromTheEnvironment() {
        QFETCH(QStringList, environment);
        QFETCH(QByteArray, token);
        QFETCH(QString, variable);
        QFETCH(bool, unusable);
        // Starts out empty rather than as a copy of the system's environment, so a token set on
        // the machine running the tests cannot change a row.
        QProcessEnvironment env;
        // Each line is split at its first equals sign only. "GH_TOKEN=" thus inserts the variable
        // with an empty value, which is the set-but-empty case and not the same input as a missing
        // variable.
        for (const QString& line : std::as_const(environment))
            env.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
        const ApiAccess access = ApiAccess::fromEnvironment(env);
        QCOMPARE(access.token, token);
        QCOMPARE(access.variable, variable);
        QCOMPARE(access.unusable, unusable);
        QCOMPARE(access.tokenHost, QUrl("https://api.github.com"));
        const QUrl list("https://api.github.com/repos/ares-emulator/ares/releases/latest");
        QCOMPARE(access.tokenFor(list).has_value(), !token.isEmpty());
    }

    void tokenOnlyForTheTokenHostOverHttps_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("carries");
        QTest::newRow("the host") << "https://api.github.com/repos/a/b/releases/latest" << true;
        QTest::newRow("upper case") << "https://API.GitHub.com/x" << true;
        // 443 is the default port of https, so naming it changes nothing, while 8443 two rows
        // below is another server.
        QTest::newRow("port named") << "https://api.github.com:443/x" << true;
        QTest::newRow("plain http") << "http://api.github.com/x" << false;
        QTest::newRow("another port") << "https://api.github.com:8443/x" << false;
        // The right host name is only the beginning of this one, so a comparison by prefix would
        // hand the token over.
        QTest::newRow("another host") << "https://api.github.com.example/x" << false;
        QTest::newRow("a file host") << "https://objects.githubusercontent.com/x" << false;
    }
    // In the "plain http" row the address and the second token host agree in scheme and host, and
    // still no token is given: https is a condition of its own, not a result of the two being
    // equal.
    void tokenOnlyForTheTokenHostOverHttps() {
        QFETCH(QString, url);
        QFETCH(bool, carries);
        QCOMPARE(withToken(QUrl("https://api.github.com")).tokenFor(QUrl(url)).has_value(),
                 carries);
        // A token host that is not https takes no token at all.
        QVERIFY(!withToken(QUrl("http://api.github.com")).tokenFor(QUrl(url)));
    }

    // The token reaches the release-list request to its host, and nothing else: not the
    // download of an asset on that same host, not the API at another address, not a redirect.
    void tokenReachesTheApiRequestOnly() {
        FakeServer secure;
        QVERIFY(secure.start(FakeServer::Tls::Trusted));
        // The list names this same server as the asset's host, so that a missing header on the
        // download cannot be explained by a change of host.
        secure.on("GET", kMacReleaseListPath, FakeServer::json(listOf("v140", secure.url())));
        secure.on("GET", QStringLiteral("/ares-macos-universal.zip"),
                  FakeServer::Response{.body = "12345"});
        serveGithubApiFrom(secure);
        const auto outcome = fetch(withToken(secure.url()));
        QVERIFY(outcome.value);
        QCOMPARE(authorizations(secure), QList<QByteArray>{"Bearer " + token});

        // The install's download, from the very host the token is for.
        QTemporaryDir folder;
        FileDownloader downloader(folder.filePath(QStringLiteral("ares.zip")), {});
        QVERIFY(runTask(downloader.download(Requests::releaseArchive(outcome.value->downloadURL),
                                            makeCancelHandle()))
                    .value);
        // The list and the archive make two requests. The count guards the checks on last(), which
        // would otherwise look at the list request again.
        QCOMPARE(secure.requests().size(), 2);
        QCOMPARE(secure.requests().last().path, QByteArray("/ares-macos-universal.zip"));
        QCOMPARE(secure.requests().last().header("Authorization"), QByteArray());

        // The API address set to another server than the token's host.
        FakeServer other;
        QVERIFY(other.start(FakeServer::Tls::Trusted));
        other.on("GET", kMacReleaseListPath, FakeServer::json(listOf("v140")));
        serveGithubApiFrom(other);
        QVERIFY(fetch(withToken(secure.url())).value);
        QCOMPARE(authorizations(other), QList<QByteArray>{QByteArray()});
        // ... and the defaults, as a player's process has them, send none to it either.
        QVERIFY(fetch(ApiAccess::fromEnvironment(QProcessEnvironment())).value);
        QVERIFY(fetch(withToken(QUrl("https://api.github.com"))).value);
        // One entry comes from the lookup before and two from the pair just above, so each of the
        // three did reach this server.
        QCOMPARE(authorizations(other), QList<QByteArray>(3, QByteArray()));

        // Over plain http, even to its own host.
        serveGithubApiFrom(*m_server);
        m_server->on("GET", kMacReleaseListPath, FakeServer::json(listOf("v140")));
        QVERIFY(fetch(withToken(m_server->url())).value);
        QCOMPARE(authorizations(*m_server), QList<QByteArray>{QByteArray()});
    }

    void tokenNeverFollowsARedirect_data() {
        QTest::addColumn<bool>("sameHost");
        QTest::newRow("to another server") << false;
        QTest::newRow("to another path on the token's host") << true;
    }
    void tokenNeverFollowsARedirect() {
        QFETCH(bool, sameHost);
        FakeServer secure, elsewhere;
        QVERIFY(secure.start(FakeServer::Tls::Trusted));
        QVERIFY(elsewhere.start(FakeServer::Tls::Trusted));
        // An alias, so one body covers both rows. With sameHost the first server sees two
        // requests, otherwise each server sees one; first() and last() pick the right one either
        // way.
        FakeServer& target = sameHost ? secure : elsewhere;
        const QString moved = QStringLiteral("/repositories/1/releases/latest");
        secure.on("GET", kMacReleaseListPath, FakeServer::redirect(target.url(moved), 301));
        target.on("GET", moved, FakeServer::json(listOf("v150")));
        serveGithubApiFrom(secure);
        const auto outcome = fetch(withToken(secure.url()));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->tag, QStringLiteral("v150"));
        // Shows that the token was in use before the redirect. Without this, the missing header at
        // the target would prove nothing.
        QCOMPARE(secure.requests().first().header("Authorization"), "Bearer " + token);
        QCOMPARE(target.requests().last().path, moved.toUtf8());
        QCOMPARE(target.requests().last().header("Authorization"), QByteArray());
        QCOMPARE(target.requests().last().header("User-Agent"), QByteArray("RivvetPlayer"));
    }

    void redirectToPlainHttpIsRefused() {
        FakeServer secure;
        QVERIFY(secure.start(FakeServer::Tls::Trusted));
        secure.on("GET", kMacReleaseListPath,
                  FakeServer::redirect(m_server->url(kMacReleaseListPath)));
        // A readable list waits behind the redirect, so following it would end in success. The
        // count of zero shows that the refusal came before the plain server was contacted.
        m_server->on("GET", kMacReleaseListPath, FakeServer::json(listOf("v140")));
        serveGithubApiFrom(secure);
        const auto outcome = fetch(withToken(secure.url()));
        QVERIFY(
            expectPlatformError(outcome, ErrorDomain::url, UrlError::insecureConnectionRefused));
        QCOMPARE(m_server->requests().size(), 0);
    }

    // A refused token keeps the sentence of any refusal; the details say what was refused.
    void refusedToken_data() {
        QTest::addColumn<bool>("withTokenSet");
        QTest::addColumn<QString>("details");
        QTest::newRow("token") << true << QStringLiteral("GitHub refused the token in GH_TOKEN.");
        QTest::newRow("no token") << false << QString();
    }
    // Both rows get the same 401. Only the lookup that had a token may blame it, and it names the
    // variable, not the value.
    void refusedToken() {
        QFETCH(bool, withTokenSet);
        QFETCH(QString, details);
        FakeServer secure;
        QVERIFY(secure.start(FakeServer::Tls::Trusted));
        secure.on("GET", kMacReleaseListPath,
                  FakeServer::json("{\"message\":\"Bad credentials\"}", 401));
        serveGithubApiFrom(secure);
        const auto outcome = fetch(withTokenSet ? withToken(secure.url()) : ApiAccess());
        const auto e = outcome.errorAs<AppError>();
        QVERIFY(e);
        QCOMPARE(e->message(),
                 QStringLiteral("GitHub answered with error 401 when asking for the latest Ares."));
        QCOMPARE(e->details(), details);
        QVERIFY(!e->details().contains(QString::fromLatin1(token)));
    }
};

QTEST_GUILESS_MAIN(TestReleaseCache)
#include "tst_releasecache.moc"
