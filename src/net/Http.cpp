#include "net/Http.h"

#include "net/BodyDecoder.h"
#include "net/LowSpeedLimit.h"
#include "net/Redirect.h"
#include "net/ReplyLimits.h"
#include "net/ReplyStatus.h"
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

// What Qt may hold for us between two readyRead signals. Without a bound its network thread
// reads on however fast the body comes, far past any limit checked here.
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

// What the reply's signal handlers learn while the coroutine waits.
struct Transfer {
    QByteArray body;
    bool cancelledByUs = false; // Qt reports our abort and the time-out with the same error
    bool overLimit = false;
    bool redirect = false;          // the headers sent us elsewhere: the body was not read
    bool errorBodyCut = false;      // an error answer's body was read as far as it is worth
    bool outOfTime = false;         // the whole exchange took longer than an in-memory reply may
    bool tooSlow = false;           // under its LowSpeedLimit
    bool conflictingLength = false; // two different Content-Length headers
    qint64 received = 0;            // bytes of the body as they came, before any unpacking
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

// Whether the whole body, as its Content-Length gives it, has come in.
bool wholeBodyIn(QNetworkReply* reply, const Transfer& transfer) {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() && transfer.received + reply->bytesAvailable() >= length.toLongLong();
}

// Ends the reply unless Qt has ended it or is about to: a second error makes Qt warn on stderr.
// Qt's network thread may have finished the answer already and queued its end (for a 4xx or 5xx,
// with the answer's error) before we see the body that makes us stop. So the abort comes after
// what is queued for the reply has been delivered, and is left out once the whole body is in.
void stop(QNetworkReply* reply, const std::shared_ptr<Transfer>& transfer) {
    QMetaObject::invokeMethod(
        reply,
        [reply, transfer] {
            QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
            if (reply->isFinished() || reply->error() != QNetworkReply::NoError) return;
            if (!wholeBodyIn(reply, *transfer)) reply->abort();
        },
        Qt::QueuedConnection);
}

// An error answer, whose body is read only as far as it is worth.
bool cutsShort(const QNetworkReply* reply) {
    const std::optional<int> status = ReplyStatus::httpStatus(reply);
    return ReplyStatus::isError(status) && !ReplyStatus::isAuthentication(status);
}

// One request of the exchange: the reply, finished (the caller deletes it), and in `transfer`
// what came of it.
QCoro::Task<QNetworkReply*> sendHop(QNetworkAccessManager* manager, Redirect::Hop hop,
                                    CancelHandle cancel, qint64 maxBodyBytes,
                                    std::shared_ptr<Transfer> transfer, QTimer* deadline) {
    // Redirects are ours (see Redirect), and HTTP/2 stays off: its flow control gives a
    // stream's window back as data arrives, whether or not we have read it, so the read
    // buffer would not bound it.
    hop.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
    hop.request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Unpacked here, within our bounds, if a server compresses all the same.
    hop.request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = issue(manager, hop.request, hop.verb, hop.body);
    reply->setReadBufferSize(kReadBufferSize);
    // A request with a body starts on the next turn of the loop, and only then can its network
    // thread hear of the size: told now, it would never know and read on without bound.
    QMetaObject::invokeMethod(
        reply, [reply] { reply->setReadBufferSize(kReadBufferSize); }, Qt::QueuedConnection);
    LowSpeedWatch lowSpeed(reply, LowSpeedLimit::of(hop.request));
    const auto overLimit = [reply, transfer] {
        transfer->overLimit = true;
        transfer->body.clear();
        stop(reply, transfer);
    };
    // The body is taken as it arrives, so a reply past the limit is never held in memory.
    const auto onHeaders = QObject::connect(
        reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBodyBytes, overLimit, transfer] {
            if (Redirect::asked(reply)) {
                transfer->redirect = true;
                stop(reply, transfer);
                return;
            }
            if (ReplyStatus::conflictingLength(reply)) {
                transfer->conflictingLength = true;
                stop(reply, transfer);
                return;
            }
            if (ReplyStatus::isError(ReplyStatus::httpStatus(reply))) {
                // Only the status of an error answer counts.
                QTimer::singleShot(ReplyLimits::errorBodyTime(), reply, [reply, transfer] {
                    transfer->errorBodyCut = true;
                    stop(reply, transfer);
                });
            }
            // A compressed body is held to its limit as it unpacks; its own length says little.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > maxBodyBytes &&
                !BodyDecoder::needed(reply->rawHeader("Content-Encoding")))
                overLimit();
        });
    const auto onBody = QObject::connect(
        reply, &QNetworkReply::readyRead, reply,
        [reply, transfer, maxBodyBytes, overLimit, watch = &lowSpeed] {
            if (transfer->overLimit || transfer->redirect || transfer->errorBodyCut ||
                transfer->undecodable)
                return;
            const bool within = takeBody(reply, *transfer, maxBodyBytes);
            watch->received(transfer->body.size());
            if (transfer->undecodable) {
                transfer->body.clear();
                stop(reply, transfer);
            } else if (!within) {
                overLimit();
            } else if (cutsShort(reply) && transfer->body.size() >= ReplyLimits::errorBodyBytes) {
                transfer->errorBodyCut = true;
                stop(reply, transfer);
            }
        });
    QMetaObject::Connection onCancel;
    if (cancel) {
        onCancel =
            QObject::connect(cancel.get(), &CancelToken::cancelled, reply, [reply, transfer] {
                // The resume after the end is queued: a cancel in that
                // gap comes too late.
                if (reply->isFinished()) return;
                transfer->cancelledByUs = true;
                stop(reply, transfer);
            });
    }
    const auto onDeadline = QObject::connect(deadline, &QTimer::timeout, reply, [reply, transfer] {
        if (reply->isFinished()) return;
        transfer->outOfTime = true;
        stop(reply, transfer);
    });

    co_await qCoro(reply).waitForFinished();
    QObject::disconnect(onCancel);
    QObject::disconnect(onDeadline);
    QObject::disconnect(onHeaders);
    QObject::disconnect(onBody);
    transfer->tooSlow = lowSpeed.timedOut();
    co_return reply;
}

} // namespace

QCoro::Task<Reply> send(QNetworkAccessManager* manager, QNetworkRequest request, QByteArray verb,
                        QByteArray body, CancelHandle cancel, qint64 maxBodyBytes) {
    if (cancel && cancel->isCancelled()) throw PlatformError::cancelled();

    // One clock for the whole exchange, redirects included.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(ReplyLimits::inMemoryTime());
    Redirect::Hop hop{std::move(request), std::move(verb), std::move(body)};
    for (int hops = 0;; ++hops) {
        auto transfer = std::make_shared<Transfer>();
        QNetworkReply* reply =
            co_await sendHop(manager, hop, cancel, maxBodyBytes, transfer, &deadline);
        const auto dropReply = qScopeGuard([reply] { reply->deleteLater(); });
        if (transfer->cancelledByUs) throw PlatformError::cancelled();
        if (transfer->redirect) {
            hop = Redirect::follow(reply, hop, hops);
            continue;
        }
        if (transfer->conflictingLength)
            throw PlatformError::fromNetwork(
                QNetworkReply::ProtocolFailure,
                QStringLiteral("the answer gives two different lengths"));
        Reply answer;
        answer.status = ReplyStatus::httpStatus(reply);
        answer.url = reply->url();
        answer.headers = reply->rawHeaderPairs();
        answer.fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
        answer.overLimit = transfer->overLimit;
        if (ReplyStatus::isError(answer.status)) {
            // Its status is the answer, however its body ended.
            if (answer.overLimit) co_return answer;
            takeBody(reply, *transfer, ReplyLimits::errorBodyBytes);
            answer.body = transfer->body.left(ReplyLimits::errorBodyBytes);
            co_return answer;
        }
        if (transfer->outOfTime || transfer->tooSlow)
            throw PlatformError::fromNetwork(QNetworkReply::TimeoutError, reply->errorString(),
                                             true);
        if (answer.overLimit) co_return answer;
        if (transfer->undecodable) {
            answer.undecodable = transfer->undecodable;
            co_return answer;
        }
        if (const auto failure = ReplyStatus::transportFailure(reply)) throw *failure;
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
