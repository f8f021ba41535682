#include "install/release/ReleaseListRequest.h"

#include "net/AnswerCache.h"
#include "net/LinkScheme.h"
#include "net/Requests.h"
#include "platform/InstanceKey.h"

#include <QCoreApplication>
#include <QPointer>

namespace ReleaseListRequest {

namespace {

CachingManager* manager() {
    static QPointer<CachingManager> manager;
    if (!manager) {
        manager = new CachingManager(QCoreApplication::instance());
        // Gone while the application still exists, as Http::sharedManager's.
        qAddPostRoutine([] { delete manager.data(); });
    }
    // Follows the home it runs in, which tests change.
    if (InstanceKey::ensureFolder()) manager->keepIn(cacheFolder());
    return manager;
}

bool isRedirect(const Http::Reply& reply) {
    return reply.status == 301 || reply.status == 302 || reply.status == 303 ||
           reply.status == 307 || reply.status == 308;
}

// A request that carries the token follows no redirect itself: the address it is sent on to
// gets the request again without the token, and from there the usual redirect rules hold.
QCoro::Task<Http::Reply> followByHand(Http::Reply reply, CancelHandle cancel, qint64 maxBodyBytes) {
    const QByteArray location = reply.header("Location");
    if (!isRedirect(reply) || location.isEmpty()) co_return reply;
    const QUrl target = reply.url.resolved(QUrl::fromEncoded(location));
    if (!target.isValid()) co_return reply;
    LinkScheme::refuseDowngrade(target, reply.url);
    co_return co_await Http::send(manager(), Requests::releaseList(target),
                                  QByteArrayLiteral("GET"), {}, cancel, maxBodyBytes);
}

} // namespace

QString cacheFolder() {
    return InstanceKey::folder() + QStringLiteral("/release-lists");
}

QCoro::Task<Http::Reply> send(QUrl url, ApiAccess access, CancelHandle cancel, qint64 maxBodyBytes,
                              bool fresh) {
    CachingManager* through = manager();
    if (fresh && through->answers()) through->answers()->remove(url);
    QNetworkRequest request = Requests::releaseList(url);
    const std::optional<QByteArray> token = access.tokenFor(url);
    if (token) {
        request.setRawHeader("Authorization", "Bearer " + *token);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
    }
    Http::Reply reply =
        co_await Http::send(through, request, QByteArrayLiteral("GET"), {}, cancel, maxBodyBytes);
    if (token) reply = co_await followByHand(std::move(reply), cancel, maxBodyBytes);
    co_return reply;
}

} // namespace ReleaseListRequest
