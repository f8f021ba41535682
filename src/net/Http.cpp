#include "net/Http.h"

#include "net/BodyDecoder.h"
#include "net/Redirect.h"
#include "net/ReplyLimits.h"
#include "net/ReplyStatus.h"
#include "net/ReplyWatch.h"
#include "net/WireManager.h"
#include "platform/OutsideText.h"
#include "platform/PlatformError.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <memory>

namespace Http {

namespace {

// What the reply may hold for us between two readyRead signals: it reads its connection only
// while there is room, so however fast the body comes, no more than this waits unread.
constexpr qint64 kReadBufferSize = 256 * 1024;

QNetworkReply* issue(QNetworkAccessManager* manager, const QNetworkRequest& request,
                     const QByteArray& verb, const QByteArray& body) {
    if (verb == "GET" && body.isEmpty()) return manager->get(request);
    if (verb == "HEAD" && body.isEmpty()) return manager->head(request);
    if (verb == "POST") return manager->post(request, body);
    if (verb == "PUT") return manager->put(request, body);
    return manager->sendCustomRequest(request, verb, body);
}

// Why a compressed body could not be unpacked.
QString undecodable(const QNetworkReply* reply, const QString& why) {
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed();
    return QStringLiteral("The reply came compressed (Content-Encoding: %1) and could not be "
                          "decompressed: %2")
        .arg(OutsideText::oneLine(QString::fromLatin1(encoding)), why);
}

// What the reply's body handlers take while the coroutine waits.
struct Transfer {
    QByteArray body;
    qint64 received = 0;                  // bytes of the body as they came, before any unpacking
    std::unique_ptr<BodyDecoder> decoder; // for a compressed success, sent despite our ask
    std::optional<QString> undecodable;   // why a compressed body could not be unpacked
};

// Takes what `reply` holds into `transfer->body`, unpacked where the answer came compressed,
// never past `maxBodyBytes` + 1 bytes. False when the body went past its limit or could not
// be unpacked, which ends it.
bool takeBody(QNetworkReply* reply, Transfer& transfer, qint64 maxBodyBytes) {
    if (!reply->isOpen()) return true;
    const QByteArray raw = reply->readAll();
    transfer.received += raw.size();
    const bool success = !ReplyStatus::isError(ReplyStatus::httpStatus(reply));
    const QByteArray encoding = reply->rawHeader("Content-Encoding");
    if (!success || !BodyDecoder::needed(encoding)) {
        transfer.body += raw;
        return transfer.body.size() <= maxBodyBytes;
    }
    if (!BodyDecoder::known(encoding)) {
        transfer.undecodable = undecodable(reply, QStringLiteral("the encoding is unknown."));
        return false;
    }
    if (!transfer.decoder && raw.isEmpty()) return true;
    if (!transfer.decoder) transfer.decoder = std::make_unique<BodyDecoder>();
    transfer.decoder->feed(raw);
    for (;;) {
        const qint64 room = maxBodyBytes + 1 - transfer.body.size();
        const qsizetype at = transfer.body.size();
        transfer.body.resize(at + qsizetype(qMin<qint64>(room, 64 * 1024)));
        const qint64 got =
            transfer.decoder->take(transfer.body.data() + at, transfer.body.size() - at);
        transfer.body.resize(at + qsizetype(qMax<qint64>(got, 0)));
        if (got < 0) {
            transfer.undecodable = undecodable(reply, QStringLiteral("the data is damaged."));
            return false;
        }
        if (transfer.body.size() > maxBodyBytes) {
            // Refused as soon as it unpacks past the limit, however little it holds.
            transfer.undecodable = undecodable(
                reply, QStringLiteral("it would unpack to more than %1 bytes.").arg(maxBodyBytes));
            return false;
        }
        if (got == 0) return true;
    }
}

// One request of the exchange, finished: the reply (the caller deletes it) and how it ended.
struct SentHop {
    QNetworkReply* reply = nullptr;
    std::unique_ptr<ReplyWatch> watch;
};

QCoro::Task<SentHop> sendHop(QNetworkAccessManager* manager, Redirect::Hop hop, CancelHandle cancel,
                             qint64 maxBodyBytes, LowSpeedLimit lowSpeed,
                             std::shared_ptr<Transfer> transfer, const QTimer* deadline) {
    ReplyWatch::bound(hop.request);
    QNetworkReply* reply = issue(manager, hop.request, hop.verb, hop.body);
    reply->setReadBufferSize(kReadBufferSize);
    auto watch = std::make_unique<ReplyWatch>(
        reply, ReplyWatch::Bounds{lowSpeed, maxBodyBytes, deadline}, std::move(cancel));
    // The body is taken as it arrives, so a reply past the limit is never held in memory.
    const auto onHeaders = QObject::connect(
        reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer, watch = watch.get()] {
            if (watch->stopping()) return;
            // A compressed body is held to its limit as it unpacks; its own length says little.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && !BodyDecoder::needed(reply->rawHeader("Content-Encoding")) &&
                !watch->withinLimit(length.toLongLong()))
                transfer->body.clear();
        });
    const auto onBody = QObject::connect(reply, &QNetworkReply::readyRead, reply,
                                         [reply, transfer, maxBodyBytes, watch = watch.get()] {
                                             if (watch->stopping()) return;
                                             const qint64 before = transfer->received;
                                             const bool within =
                                                 takeBody(reply, *transfer, maxBodyBytes);
                                             watch->progressed(transfer->body.size());
                                             if (transfer->undecodable) {
                                                 transfer->body.clear();
                                                 watch->stop(ReplyWatch::Stop::ByTransport);
                                             } else if (!within) {
                                                 transfer->body.clear();
                                                 watch->stop(ReplyWatch::Stop::OverLimit);
                                             }
                                             watch->took(transfer->received - before);
                                         });

    co_await qCoro(reply).waitForFinished();
    QObject::disconnect(onHeaders);
    QObject::disconnect(onBody);
    co_return SentHop{reply, std::move(watch)};
}

} // namespace

QCoro::Task<Reply> send(QNetworkAccessManager* manager, QNetworkRequest request, QByteArray verb,
                        QByteArray body, CancelHandle cancel, qint64 maxBodyBytes,
                        TransferTuning tuning) {
    using Ending = ReplyWatch::Ending;
    // One clock for the whole exchange, redirects included.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(ReplyLimits::inMemoryTime());
    Redirect::Hop hop{std::move(request), std::move(verb), std::move(body)};
    for (int hops = 0;; ++hops) {
        // A cancel between two hops comes after one reply has ended and before the next starts.
        if (cancel && cancel->isCancelled()) throw PlatformError::cancelled();
        auto transfer = std::make_shared<Transfer>();
        const SentHop sent = co_await sendHop(manager, hop, cancel, maxBodyBytes, tuning.lowSpeed,
                                              transfer, &deadline);
        QNetworkReply* const reply = sent.reply;
        const auto dropReply = qScopeGuard([reply] { reply->deleteLater(); });
        const ReplyWatch& watch = *sent.watch;
        const Ending ending = watch.ending();
        if (ending == Ending::Cancelled) throw PlatformError::cancelled();
        if (ending == Ending::Redirected) {
            hop = Redirect::follow(reply, hop, hops);
            continue;
        }
        Reply answer;
        answer.status = ReplyStatus::httpStatus(reply);
        answer.url = reply->url();
        answer.headers = reply->rawHeaderPairs();
        answer.fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
        switch (ending) {
        case Ending::ErrorAnswer:
            // Its status is the answer, however its body ended.
            answer.overLimit = watch.stoppedFor() == ReplyWatch::Stop::OverLimit;
            if (answer.overLimit) co_return answer;
            takeBody(reply, *transfer, ReplyLimits::errorBodyBytes);
            answer.body = transfer->body.left(ReplyLimits::errorBodyBytes);
            co_return answer;
        case Ending::OverLimit:
            answer.overLimit = true;
            co_return answer;
        case Ending::ByTransport:
            answer.undecodable = transfer->undecodable;
            co_return answer;
        case Ending::Finished:
            break;
        default:
            throw *watch.failure();
        }
        if (!takeBody(reply, *transfer, maxBodyBytes)) {
            answer.overLimit = !transfer->undecodable;
            answer.undecodable = transfer->undecodable;
            co_return answer;
        }
        if (transfer->decoder && !transfer->decoder->ended()) {
            answer.undecodable = undecodable(reply, QStringLiteral("the data ends too soon."));
            co_return answer;
        }
        answer.body = std::move(transfer->body);
        co_return answer;
    }
}

QByteArray Reply::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

QString overLimitDetails(qint64 maxBodyBytes) {
    return QStringLiteral("the reply is larger than %1 bytes").arg(maxBodyBytes);
}

QNetworkAccessManager* sharedManager() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new WireManager(QCoreApplication::instance());
        // Gone while the application still exists: as one of its children it would go only
        // after the application has cleared its instance, and closing a TLS connection then
        // warns about a null object and leaves OpenSSL's state behind.
        qAddPostRoutine([] { delete manager.data(); });
    }
    return manager;
}

} // namespace Http
