/*
 * Checks how the lookup of the latest Ares release turns the API's answer into a tag, an asset
 * name, an address, a size and a digest, or into an error. A test puts a canned reply on the fake
 * server, then runs fetch() and examines the outcome, so the reply has to be registered first. An
 * answer that arrived but was refused or could not be read becomes an AppError with a fixed
 * sentence and varying details. Trouble in transport, cancellation and insecure addresses stay
 * platform errors. init() and cleanup() renew the served home around each test and data row.
 */
#include "errors/AppError.h"
#include "install/AresInstaller.h"
#include "platform/PlatformError.h"
#include "platform/ServiceAddresses.h"
#include "support/ExpectPlatformError.h"
#include "support/FakeReleaseList.h"
#include "support/FakeServer.h"
#include "support/Gzip.h"
#include "support/RunTask.h"
#include "support/ServedHome.h"
#include "support/TestHome.h"
#include "support/TestTls.h"

#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// JSON written with single quotes, which become double quotes: moc 6.4 misreads raw strings.
QByteArray j(const char* text) {
    // Replaces each single quote, so a text passed here cannot hold an apostrophe inside a value.
    // For example {'assets':[]} becomes {"assets":[]}. Parts joined on afterwards, such as a
    // digest's closing quote, have to bring real double quotes.
    return QByteArray(text).replace('\'', '"');
}

const QString noMacMessage =
    QStringLiteral("The latest Ares release (v140) has no macOS download.");
const QString unreadableMessage = QStringLiteral("Could not read the Ares release list.");
// 64 hex digits, the length of a SHA-256 value. Upper and lower case are mixed so that the digest
// test can see whether the result was put into lower case.
const QByteArray hexDigest = "0123456789ABCDEFabcdef0123456789abcdef0123456789ABCDEF0123456789";

// Short names for the table rows: every release here is v140.
QByteArray asset(const QByteArray& name, const QByteArray& size = "1000",
                 const QByteArray& extra = {}) {
    // size is raw JSON text and not a number, which lets a row write 2.5e3, null or a quoted "10"
    // in its place. extra goes in among the asset's members and has to start with its own comma.
    return releaseAssetJson(name, size, extra);
}

QByteArray release(const QList<QByteArray>& assets) {
    return releaseListJson("v140", assets);
}

} // namespace

// The tests come mostly in pairs: the _data slot lists the rows and the slot of the same name runs
// once for each. The expected sentences are compared in full, so rewording a message in the
// installer means changing it here too.
class TestReleaseLookup : public QObject, ServedHome {
    Q_OBJECT

    void answer(const QByteArray& body, int status = 200) {
        // A later call for the same address replaces the earlier reply. The status is passed along
        // with the body so that errorStatus can pair a readable list with a failure.
        m_server->on("GET", kMacReleaseListPath, FakeServer::json(body, status));
    }
    // Uses the overload that takes only a cancel handle, so source and token access are the
    // installer's own choice. Only cancelReachesTheRequest passes a handle that it goes on to use.
    TaskOutcome<AresRelease> fetch(CancelHandle cancel = makeCancelHandle()) {
        return runTask(AresInstaller::fetchLatest(cancel));
    }
    // The AppError a finished lookup failed with, if it did.
    static std::optional<AppError> appError(const TaskOutcome<AresRelease>& outcome) {
        // A lookup that did not finish and one that failed with another type of error both give
        // nullopt, so a QVERIFY on the result covers both cases.
        return outcome.finished ? outcome.errorAs<AppError>() : std::nullopt;
    }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        trustTestAuthority();
    }
    void init() {
        QVERIFY(openServedHome());
        serveGithubApi();
    }
    void cleanup() { closeServedHome(); }

    // The address is read at the time of the call, which is why the same function gives two
    // results here. The changed setting is left in place, as init() points the lookup at a fake
    // server again before the next test.
    void addressFollowsTheSetting() {
        QCOMPARE(AresInstaller::latestURL(), m_server->url(kMacReleaseListPath));
        ServiceAddresses::setCurrent(ServiceAddresses::defaults());
        QCOMPARE(AresInstaller::latestURL(),
                 QUrl("https://api.github.com/repos/ares-emulator/ares/releases/latest"));
    }

    void sendsOnlyTheTwoHeaders() {
        answer(release({asset("ares-macos-universal.zip")}));
        const auto outcome = fetch();
        QVERIFY(outcome.value);
        const auto requests = m_server->requests();
        QCOMPARE(requests.size(), 1);
        const FakeServer::Request& r = requests.first();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.target, kMacReleaseListPath.toUtf8());
        QCOMPARE(r.header("User-Agent"), QByteArray("RivvetPlayer"));
        QCOMPARE(r.header("Accept"), QByteArray("application/vnd.github+json"));
        QVERIFY(r.body.isEmpty());
        // The rest is the HTTP client's own plumbing.
        const QList<QByteArray> clientHeaders = {
            "host", "connection", "accept-encoding", "accept-language", "user-agent", "accept"};
        // Names are compared in lower case because HTTP gives their case no meaning. The list is
        // an upper bound: a header in it may be missing, but an extra one, such as Authorization,
        // fails the test by name.
        for (const auto& [name, value] : r.headers)
            QVERIFY2(clientHeaders.contains(name.toLower()), name.constData());
    }

    void choosesTheMacArchive_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("assetName");
        QTest::addColumn<qint64>("size");
        // The dSYMs archive stands first and also looks like a macOS zip, so taking the first zip
        // with that prefix would go wrong. The sizes 5 and 7 tell which entry the result was read
        // from.
        QTest::newRow("dSYMs skipped") << release({asset("ares-macos-universal-dSYMs.zip", "5"),
                                                   asset("ares-macos-universal.zip", "7")})
                                       << "ares-macos-universal.zip" << qint64(7);
        // Two archives fit, and the order of the reply decides: the universal one does not win by
        // being universal.
        QTest::newRow("first of two")
            << release({asset("ares-windows.zip"), asset("ares-macos.zip", "1"),
                        asset("ares-macos-universal.zip", "2")})
            << "ares-macos.zip" << qint64(1);
        QTest::newRow("size 0 allowed")
            << release({asset("ares-macos.zip", "0")}) << "ares-macos.zip" << qint64(0);
        // This is 2^63 - 1. A double cannot hold it and would round it up to 2^63, so the size has
        // to be read as an integer to come out exactly.
        QTest::newRow("largest 64-bit size")
            << release({asset("ares-macos.zip", "9223372036854775807")}) << "ares-macos.zip"
            << std::numeric_limits<qint64>::max();
        // 2.5e3 is 2500, a whole number despite its point and exponent. The fractional 1.5 in
        // unreadable_data is refused.
        QTest::newRow("whole number in exponent form")
            << release({asset("ares-macos.zip", "2.5e3")}) << "ares-macos.zip" << qint64(2500);
        QTest::newRow("other keys ignored")
            << release({asset("ares-macos.zip", "3", j(",'label':null,'uploader':{'id':1}"))})
            << "ares-macos.zip" << qint64(3);
    }
    void choosesTheMacArchive() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, assetName);
        QFETCH(qint64, size);
        answer(reply);
        const auto outcome = fetch();
        QVERIFY(outcome.finished);
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->tag, QStringLiteral("v140"));
        QCOMPARE(outcome.value->assetName, assetName);
        // The expected address is built from the asset's name, so it also shows that name and
        // address were taken from the same entry.
        QCOMPARE(outcome.value->downloadURL, QUrl("https://files.example/" + assetName));
        QCOMPARE(outcome.value->size, size);
    }

    void noMacDownload_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("details");
        QTest::newRow("empty assets") << release({}) << QString();
        // Each name misses by one thing: the system, the extension, the capital A or the dSYMs
        // part. The details list the names in the order of the reply, one on each line.
        QTest::newRow("none matches")
            << release({asset("ares-windows.zip"), asset("ares-macos-universal.dmg"),
                        asset("Ares-macos.zip"), asset("ares-macos-universal-dSYMs.zip")})
            << "ares-windows.zip\nares-macos-universal.dmg\nAres-macos.zip\n"
               "ares-macos-universal-dSYMs.zip";
        // An unusable address on the first match ends the search.
        const QByteArray badFirst =
            j("{'name':'ares-macos.zip','size':1,'browser_download_url':'not an address'}");
        // A usable archive follows the broken one, and the lookup still reports no download
        // instead of moving on to it.
        QTest::newRow("first match unparsable")
            << release({badFirst, asset("ares-macos-universal.zip")})
            << "ares-macos.zip\nares-macos-universal.zip";
        const QByteArray ftp =
            j("{'name':'ares-macos.zip','size':1,'browser_download_url':'ftp://files.example/a'}");
        // This address parses well, but its scheme is neither http nor https, so it counts as
        // unusable like the one above.
        QTest::newRow("not a web address") << release({ftp}) << "ares-macos.zip";
    }
    void noMacDownload() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, details);
        answer(reply);
        const auto e = appError(fetch());
        QVERIFY(e);
        QCOMPARE(e->message(), noMacMessage);
        QCOMPARE(e->details(), details);
    }

    // Each row breaks one thing, and detailsMention is a piece of the details that must point to
    // it. In the last row the padding is 8 * 1024 * 1024 = 8388608 spaces between two members,
    // which JSON allows, so only the length is left to object to.
    void unreadable_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("detailsMention");
        const QByteArray good = asset("ares-macos.zip");
        QTest::newRow("not JSON") << QByteArray("<html>rate limited</html>") << "JSON";
        // Cutting three characters takes away closing brackets, so the text ends in the middle of
        // the document.
        QTest::newRow("truncated") << release({good}).chopped(3) << "JSON";
        QTest::newRow("top-level array") << "[" + release({good}) + "]"
                                         << "object";
        QTest::newRow("no tag") << j("{'assets':[]}") << "tag_name";
        QTest::newRow("null tag") << j("{'tag_name':null,'assets':[]}") << "tag_name";
        QTest::newRow("number tag") << j("{'tag_name':140,'assets':[]}") << "tag_name";
        QTest::newRow("no assets") << j("{'tag_name':'v140'}") << "assets";
        QTest::newRow("assets object") << j("{'tag_name':'v140','assets':{}}") << "assets";
        // The index counts from zero: the good asset is assets[0] and the bare string after it is
        // assets[1].
        QTest::newRow("asset not an object") << release({good, "\"x\""}) << "assets[1]";
        // A broken asset spoils the reply even when it would not be chosen.
        QTest::newRow("size missing in another asset")
            << release(
                   {good, j("{'name':'ares-windows.zip','browser_download_url':'https://x/y'}")})
            << "size";
        // Only the name turns into null. The address ends in x as well, but has no quote directly
        // before that x, so the replacement does not touch it.
        QTest::newRow("null name")
            << release({good, asset("x").replace("\"x\"", "null")}) << "name";
        QTest::newRow("null url")
            << release({j("{'name':'ares-macos.zip','size':1,'browser_download_url':null}")})
            << "browser_download_url";
        QTest::newRow("fractional size") << release({asset("ares-macos.zip", "1.5")}) << "size";
        // One more than the largest signed 64-bit value, which choosesTheMacArchive accepts. The
        // two rows together fix the limit exactly.
        QTest::newRow("size beyond 64 bits")
            << release({asset("ares-macos.zip", "9223372036854775808")}) << "size";
        QTest::newRow("size far beyond") << release({asset("ares-macos.zip", "1e300")}) << "size";
        QTest::newRow("size as text") << release({asset("ares-macos.zip", "\"10\"")}) << "size";
        QTest::newRow("size null") << release({asset("ares-macos.zip", "null")}) << "size";
        // A name that could never be told apart from another, and digests that name SHA-256
        // but cannot be read: nothing is offered or installed on them.
        QTest::newRow("empty tag") << j("{'tag_name':'','assets':[]}") << "tag_name";
        QTest::newRow("blank tag") << j("{'tag_name':' \\t ','assets':[]}") << "tag_name";
        // The closing quote is added outside j(), as a real double quote. An empty prefix or a
        // wrong length can thus be passed in without disturbing the JSON around it.
        const auto withDigest = [good](const QByteArray& digest) {
            return release({asset("ares-macos.zip", "1", j(",'digest':'") + digest + '"')});
        };
        QTest::newRow("digest too short") << withDigest("sha256:00") << "assets[0].digest";
        // The digest itself is complete. The space alone makes the reply unreadable, where
        // ignoring the value as an unknown algorithm would offer the archive without a digest.
        QTest::newRow("digest after a space")
            << withDigest(" sha256:" + hexDigest) << "assets[0].digest";
        // 63 good digits and a g keep the length at 64, so only a check of the characters can
        // catch this one.
        QTest::newRow("digest not hex")
            << withDigest("sha256:" + hexDigest.chopped(1) + "g") << "assets[0].digest";
        QTest::newRow("digest too long")
            << withDigest("sha256:" + hexDigest + "0") << "assets[0].digest";
        // The algorithm's name is recognised in upper case too. Otherwise this would pass as an
        // unknown algorithm and be ignored, as sha512 is in digest_data.
        QTest::newRow("digest upper-case, short") << withDigest("SHA256:abc") << "assets[0].digest";
        // Even on an asset that would not be chosen.
        QTest::newRow("digest of another asset")
            << release({asset("ares-windows.zip", "1", j(",'digest':'sha256:1'")), good})
            << "assets[0].digest";
        // Valid JSON, but longer than any release list: not read past 8 MiB.
        QTest::newRow("over 8 MiB")
            << release({good}).replace("\"draft\"", QByteArray(8 * 1024 * 1024, ' ') + "\"draft\"")
            << "the reply is larger than 8388608 bytes";
    }
    void unreadable() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, detailsMention);
        answer(reply);
        const auto e = appError(fetch());
        QVERIFY(e);
        QCOMPARE(e->message(), unreadableMessage);
        // Looks for a part only, since the rest of the details may be the JSON parser's own
        // wording. On a failure the whole text is printed.
        QVERIFY2(e->details().contains(detailsMention), qPrintable(e->details()));
    }

    // A compressed reply that cannot be unpacked (damaged, or a bomb that Qt refuses to unpack)
    // is a release list that could not be read, not an unknown network error.
    void compressedReplyThatCannotBeUnpacked_data() {
        QTest::addColumn<QByteArray>("body");
        // The body is small on the wire and huge once unpacked, so the 8 MiB limit on the reply
        // cannot be judged by the bytes received.
        QTest::newRow("200 MB of zeros in 200 KB") << gzipOfZeros(200'000'000);
        QTest::newRow("damaged") << damagedGzip();
    }
    void compressedReplyThatCannotBeUnpacked() {
        QFETCH(QByteArray, body);
        FakeServer::Response response = FakeServer::json(body);
        // This header makes the HTTP client unpack the body itself, so the failure arises below
        // the lookup and has to be translated into its message.
        response.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
        m_server->on("GET", kMacReleaseListPath, response);
        const auto e = appError(fetch());
        QVERIFY(e);
        QCOMPARE(e->message(), unreadableMessage);
        QVERIFY2(e->details().contains("Content-Encoding: gzip") &&
                     e->details().contains("could not be decompressed"),
                 qPrintable(e->details()));
    }

    void errorStatus_data() {
        QTest::addColumn<int>("status");
        // 199 and 300 lie just outside the range of success, 200 to 299, on either side. 300 is a
        // redirect status, but this reply names no target, so it is reported like the other
        // failures.
        for (int status : {403, 404, 500, 199, 300})
            QTest::newRow(qPrintable(QString::number(status))) << status;
    }
    void errorStatus() {
        QFETCH(int, status);
        // A readable body does not rescue a failed status.
        answer(release({asset("ares-macos.zip")}), status);
        if (status < 200) {
            // An interim status is no answer, and what follows it here is none either.
            QVERIFY(expectPlatformError(fetch(), ErrorDomain::url, UrlError::badServerResponse));
            return;
        }
        const auto e = appError(fetch());
        QVERIFY(e);
        QCOMPARE(e->message(),
                 QStringLiteral("GitHub answered with error %1 when asking for the latest Ares.")
                     .arg(status));
        // The 403 row comes without limit headers, so here a 403 alone is not taken for a used-up
        // limit.
        QCOMPARE(e->details(), QString());
    }

    // Without an account GitHub allows 60 requests an hour; the details say when it resets,
    // in local time. Other refusals keep empty details.
    void rateLimit_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("remaining");
        QTest::addColumn<QByteArray>("reset");
        QTest::addColumn<QString>("details");
        const QString limit = QStringLiteral(
            "GitHub allows 60 requests an hour from one address without an account.");
        // 1786894023 is 2026-08-16 15:27:03 UTC, 17:27 in Berlin's summer time.
        QTest::newRow("403") << 403 << QByteArray("0") << QByteArray("1786894023")
                             << limit + QStringLiteral(" The limit resets at 17:27.");
        QTest::newRow("429") << 429 << QByteArray("0") << QByteArray("1786894023")
                             << limit + QStringLiteral(" The limit resets at 17:27.");
        QTest::newRow("no reset time") << 403 << QByteArray("0") << QByteArray() << limit;
        QTest::newRow("reset not a number")
            << 403 << QByteArray("0") << QByteArray("soon") << limit;
        // The number still fits into 64 bits, so it parses, but as seconds it lies beyond the
        // dates that can be shown. The sentence then goes without a time, as it does for "soon".
        QTest::newRow("reset past any calendar")
            << 403 << QByteArray("0") << QByteArray("99999999999999999") << limit;
        // With 12 requests left, the limit cannot be the reason for the 403, so the details stay
        // empty although a reset time was sent.
        QTest::newRow("requests left")
            << 403 << QByteArray("12") << QByteArray("1786894023") << QString();
        QTest::newRow("no limit header") << 403 << QByteArray() << QByteArray() << QString();
        QTest::newRow("another status")
            << 500 << QByteArray("0") << QByteArray("1786894023") << QString();
    }
    void rateLimit() {
        QFETCH(int, status);
        QFETCH(QByteArray, remaining);
        QFETCH(QByteArray, reset);
        QFETCH(QString, details);
        const QByteArray savedZone = qgetenv("TZ");
        // Fixes the zone because the expected text holds a local time: 15:27 UTC reads as 17:27
        // only where summer time is two hours ahead.
        qputenv("TZ", "Europe/Berlin");
        // A failing QVERIFY or QCOMPARE returns from the function at once. The guard restores the
        // zone on that way out too, so later rows and tests do not run in Berlin time.
        const auto zoneBack = qScopeGuard([&] {
            if (savedZone.isEmpty())
                qunsetenv("TZ");
            else
                qputenv("TZ", savedZone);
        });
        FakeServer::Response response =
            FakeServer::json(j("{'message':'API rate limit exceeded'}"), status);
        // An empty cell leaves the header out altogether, so "no limit header" means a missing
        // header and not one with an empty value.
        if (!remaining.isEmpty()) response.headers.append({"X-RateLimit-Remaining", remaining});
        if (!reset.isEmpty()) response.headers.append({"X-RateLimit-Reset", reset});
        m_server->on("GET", kMacReleaseListPath, response);
        const auto e = appError(fetch());
        QVERIFY(e);
        QCOMPARE(e->message(),
                 QStringLiteral("GitHub answered with error %1 when asking for the latest Ares.")
                     .arg(status));
        QCOMPARE(e->details(), details);
    }

    void digest_data() {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("sha256");
        QTest::newRow("sha256") << j(",'digest':'sha256:") + hexDigest + '"'
                                << QString::fromLatin1(hexDigest.toLower());
        QTest::newRow("absent") << QByteArray() << QString();
        QTest::newRow("null") << j(",'digest':null") << QString();
        // Two copies give the 128 digits of a SHA-512 value, so the digest is well formed and is
        // passed over only because of its algorithm.
        QTest::newRow("other algorithm")
            << j(",'digest':'sha512:") + hexDigest + hexDigest + '"' << QString();
        QTest::newRow("upper-case name") << j(",'digest':'SHA256:") + hexDigest + '"'
                                         << QString::fromLatin1(hexDigest.toLower());
        // A digest that is not text counts as absent and the release is still offered. Only text
        // that names SHA-256 and does not read spoils the reply.
        QTest::newRow("wrong type") << j(",'digest':42") << QString();
    }
    void digest() {
        QFETCH(QByteArray, extra);
        QFETCH(QString, sha256);
        // The digest of a skipped asset must not leak into the chosen one.
        const QByteArray skipped =
            asset("ares-macos-dSYMs.zip", "1", j(",'digest':'sha256:") + QByteArray(64, 'f') + '"');
        // The skipped asset carries a well-formed digest of 64 f's. If it leaked, the rows that
        // expect an empty digest would show it.
        answer(release({skipped, asset("ares-macos.zip", "1", extra)}));
        const auto outcome = fetch();
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->sha256, sha256);
    }

    // An https answer may not send the download to plain http; a service set to http may.
    void plainAssetOnlyFromAPlainReply_data() {
        QTest::addColumn<bool>("secureService");
        QTest::addColumn<bool>("redirectToSecure");
        QTest::addColumn<QByteArray>("assetScheme");
        QTest::addColumn<bool>("refused");
        QTest::newRow("https reply, http asset") << true << false << QByteArray("http") << true;
        QTest::newRow("https reply, https asset") << true << false << QByteArray("https") << false;
        QTest::newRow("http reply, http asset") << false << false << QByteArray("http") << false;
        // The reply that carried the list decides, not the address first asked: after the redirect
        // that reply came over https, so the http asset is refused.
        QTest::newRow("http service redirected to https, http asset")
            << false << true << QByteArray("http") << true;
        QTest::newRow("upper-case HTTP asset in https reply")
            << true << false << QByteArray("HTTP") << true;
    }
    void plainAssetOnlyFromAPlainReply() {
        QFETCH(bool, secureService);
        QFETCH(bool, redirectToSecure);
        QFETCH(QByteArray, assetScheme);
        QFETCH(bool, refused);
        FakeServer secure;
        QVERIFY(secure.start(FakeServer::Tls::Trusted));
        // Swaps the scheme of the asset's address and leaves the host alone, so the rows differ in
        // nothing but the scheme.
        const QByteArray body =
            release({asset("ares-macos.zip")}).replace("https://files", assetScheme + "://files");
        secure.on("GET", kMacReleaseListPath, FakeServer::json(body));
        if (secureService) {
            serveGithubApiFrom(secure);
        } else if (redirectToSecure) {
            m_server->on("GET", kMacReleaseListPath,
                         FakeServer::redirect(secure.url(kMacReleaseListPath)));
        } else {
            answer(body);
        }
        const auto outcome = fetch();
        QVERIFY(outcome.finished);
        // Confirms that the list took the intended way: one request to the secure server where it
        // served the list, directly or after the redirect, and none where the plain server
        // answered.
        QCOMPARE(secure.requests().size(), secureService || redirectToSecure ? 1 : 0);
        if (!refused) {
            QVERIFY(outcome.value);
            // An allowed address keeps its scheme, so plain http is not quietly turned into https.
            QCOMPARE(outcome.value->downloadURL.scheme().toUtf8(), assetScheme);
            return;
        }
        QVERIFY(!outcome.value);
        const auto e =
            expectPlatformError(outcome, ErrorDomain::url, UrlError::insecureConnectionRefused);
        QVERIFY(e);
        // The refused redirect in the release cache tests has the same domain and code, so the
        // sentence is what tells an insecure asset address from an insecure redirect.
        QCOMPARE(e->description(),
                 QStringLiteral("The server's secure answer pointed to an insecure address."));
    }

    void transportFailureIsThePlatformError() {
        // The API's address names the server's port, where nothing listens once it is gone.
        m_server.reset();
        const auto outcome = fetch();
        QVERIFY(outcome.finished);
        // A connection that never came about reaches the caller as the platform's own error and is
        // not wrapped in an AppError about GitHub's answer.
        QVERIFY(expectPlatformError(outcome, ErrorDomain::url, UrlError::cannotConnectToHost));
    }

    void cancelReachesTheRequest() {
        FakeServer::Response stalled = FakeServer::json(release({asset("ares-macos.zip")}));
        stalled.stallAfter = 5;
        answer({});
        m_server->on("GET", kMacReleaseListPath, stalled);
        const CancelHandle cancel = makeCancelHandle();
        // The timer fires while fetch() below runs the event loop, so it has to be set up first.
        // The lambda holds a copy of the handle and the handle is the timer's context object, so
        // the handle is still there when the timer fires.
        QTimer::singleShot(300, cancel.get(), [cancel] { cancel->cancel(); });
        // The reply stalls for ever: only the cancel can end it.
        const auto outcome = fetch(cancel);
        QVERIFY(outcome.finished);
        QVERIFY(expectPlatformError(outcome, ErrorDomain::url, UrlError::cancelled));
    }
};

// Supplies main() with a QCoreApplication, which gives the network code its event loop without
// needing a display. The .moc include after it is required because the Q_OBJECT class is defined
// in a source file and not in a header.
QTEST_GUILESS_MAIN(TestReleaseLookup)
#include "tst_releaselookup.moc"
