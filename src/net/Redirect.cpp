/*
 * Recognises a redirect answer and builds the request that follows it. follow() copies the hop
 * just sent, points it at the new address and drops what must not travel along; it throws when the
 * chain is too long or the target is unacceptable.
 */
#include "net/Redirect.h"

#include "net/ReplyStatus.h"
#include "platform/PlatformError.h"

#include <QNetworkReply>

namespace Redirect {

namespace {

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

bool asked(const QNetworkReply* reply) {
    const std::optional<int> status = ReplyStatus::httpStatus(reply);
    // A listed status without a Location header is no redirect, as there is nowhere to go.
    return status && isRedirectStatus(*status) && !reply->rawHeader("Location").isEmpty();
}

Hop follow(const QNetworkReply* reply, const Hop& sent, int hopsSoFar) {
    if (hopsSoFar >= kMaxHops)
        throw PlatformError::fromNetwork(QNetworkReply::TooManyRedirectsError, QString());
    const QUrl from = reply->url();
    // Location may be relative: "/b" in an answer from path "/a" keeps that answer's scheme and
    // host.
    const QUrl to = from.resolved(QUrl::fromEncoded(reply->rawHeader("Location").trimmed()));
    const QString scheme = to.scheme().toLower();
    if (!to.isValid() || (scheme != u"http" && scheme != u"https"))
        throw PlatformError::fromNetwork(QNetworkReply::ProtocolUnknownError, QString());
    if (from.scheme().toLower() == u"https" && scheme == u"http")
        throw PlatformError::fromNetwork(QNetworkReply::InsecureRedirectError, QString());

    Hop next = sent;
    next.request.setUrl(to);
    // A credential was meant for the address it was sent to, never for where that one points.
    next.request.setRawHeader("Authorization", QByteArray());
    const int status = ReplyStatus::httpStatus(reply).value_or(0);
    // 307 and 308 repeat the request unchanged. Otherwise a POST turns into a body-less GET, while
    // a PUT does so only on 303 and is resent whole on 301 or 302.
    const bool keepsVerb = status == 307 || status == 308 || sent.verb == "HEAD" ||
                           (sent.verb != "POST" && status != 303);
    if (!keepsVerb) {
        next.verb = "GET";
        next.body.clear();
        next.request.setRawHeader("Content-Type", QByteArray());
        next.request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    }
    return next;
}

} // namespace Redirect
