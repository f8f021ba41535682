#include "net/Http.h"

#include "net/ReplyStatus.h"
#include "platform/PlatformError.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <memory>

namespace Http {

namespace {

QNetworkReply* issue(QNetworkAccessManager* manager, const QNetworkRequest& request,
                     const QByteArray& verb, const QByteArray& body) {
    if (verb == "GET" && body.isEmpty()) return manager->get(request);
    if (verb == "HEAD" && body.isEmpty()) return manager->head(request);
    if (verb == "POST") return manager->post(request, body);
    if (verb == "PUT") return manager->put(request, body);
    return manager->sendCustomRequest(request, verb, body);
}

} // namespace

QCoro::Task<Reply> send(QNetworkAccessManager* manager, QNetworkRequest request, QByteArray verb,
                        QByteArray body, CancelHandle cancel) {
    if (cancel && cancel->isCancelled()) throw PlatformError::cancelled();

    QNetworkReply* reply = issue(manager, request, verb, body);
    // Qt reports our abort and the transfer time-out with the same error; this tells them apart.
    auto cancelledByUs = std::make_shared<bool>(false);
    QMetaObject::Connection onCancel;
    if (cancel) {
        onCancel =
            QObject::connect(cancel.get(), &CancelToken::cancelled, reply, [reply, cancelledByUs] {
                // The resume after the end is queued: a cancel in that gap comes too late.
                if (reply->isFinished()) return;
                *cancelledByUs = true;
                reply->abort();
            });
    }

    co_await qCoro(reply).waitForFinished();
    QObject::disconnect(onCancel);
    reply->deleteLater();

    if (*cancelledByUs) throw PlatformError::cancelled();
    if (const auto failure = ReplyStatus::transportFailure(reply)) throw *failure;
    co_return Reply{ReplyStatus::httpStatus(reply), reply->readAll(), reply->url()};
}

QNetworkAccessManager* sharedManager() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

} // namespace Http
