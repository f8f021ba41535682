/*
 * Builds request objects without sending them. Each public function goes through make() for the
 * redirect policy, time-out and user agent, then adds the headers its own endpoint needs.
 */
#include "net/Requests.h"

#include <QByteArray>

namespace Requests {

namespace {

const QByteArray programIdentity = QByteArrayLiteral("RivvetPlayer");
// Sent to the store in place of the program's plain identity, since a page meant for browsers may
// depend on this header.
const QByteArray browserIdentity =
    QByteArrayLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 "
                      "(KHTML, like Gecko) RivvetPlayer");

// Milliseconds without any transferred bytes, not a cap on the whole request; a long download may
// run past them as long as data keeps coming.
constexpr int lookupTimeoutMs = 30'000;
constexpr int downloadTimeoutMs = 60'000;

// The user agent goes first: servers see the headers in the order they are set.
QNetworkRequest make(const QUrl& url, const QByteArray& identity, int transferTimeoutMs) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    request.setRawHeader("User-Agent", identity);
    return request;
}

} // namespace

QNetworkRequest releaseList(const QUrl& url) {
    QNetworkRequest request = make(url, programIdentity, lookupTimeoutMs);
    request.setRawHeader("Accept", "application/vnd.github+json");
    return request;
}

QNetworkRequest releaseArchive(const QUrl& url) {
    return make(url, programIdentity, downloadTimeoutMs);
}

QNetworkRequest fromStore(const QUrl& url) {
    return make(url, browserIdentity, downloadTimeoutMs);
}

QNetworkRequest storeForm(const QUrl& url, const QUrl& page) {
    QNetworkRequest request = make(url, browserIdentity, downloadTimeoutMs);
    // The body handed to the request must already be encoded this way, as nothing here converts
    // it.
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    // toEncoded() gives percent-encoded ASCII, which a header can carry.
    request.setRawHeader("Referer", page.toEncoded());
    return request;
}

} // namespace Requests
