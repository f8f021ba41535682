#include "net/ReplyWatch.h"

#include "net/Redirect.h"
#include "net/ReplyLimits.h"
#include "net/ReplyStatus.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

ReplyWatch::ReplyWatch(QNetworkReply* reply, Bounds bounds, CancelHandle cancel)
    : m_reply(reply), m_maxBytes(bounds.maxBytes),
      m_lowSpeed(reply, bounds.lowSpeed, [this] { stop(Stop::TooSlow); }) {
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::headersArrived);
    if (cancel) {
        // A cancel after the end comes too late to count: the caller's resume is queued after
        // the reply's end, and a cancel may fall in that gap.
        const auto cancelled = [this] {
            if (!m_reply || m_reply->isFinished() || m_cancelled) return;
            m_cancelled = true;
            queueAbort();
        };
        connect(cancel.get(), &CancelToken::cancelled, this, cancelled);
        if (cancel->isCancelled()) cancelled();
    }
    if (bounds.deadline)
        connect(bounds.deadline, &QTimer::timeout, this, [this] {
            if (m_reply && !m_reply->isFinished()) stop(Stop::OutOfTime);
        });
}

void ReplyWatch::bound(QNetworkRequest& request) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Unpacked by the transport, within its bounds, if a server compresses all the same.
    request.setRawHeader("Accept-Encoding", "identity");
}

void ReplyWatch::headersArrived() {
    if (!m_reply) return;
    if (Redirect::asked(m_reply)) {
        stop(Stop::Redirect);
        return;
    }
    if (ReplyStatus::conflictingLength(m_reply)) {
        stop(Stop::ConflictingLength);
        return;
    }
    const std::optional<int> status = ReplyStatus::httpStatus(m_reply);
    m_cutsErrorBody = ReplyStatus::isError(status);
    // Only the status of an error answer counts.
    if (ReplyStatus::isError(status))
        QTimer::singleShot(ReplyLimits::errorBodyTime(), this, [this] {
            if (m_reply && !m_reply->isFinished()) stop(Stop::ErrorBodyCut);
        });
}

void ReplyWatch::took(qint64 bytes) {
    m_took += bytes;
    if (m_cutsErrorBody && m_took >= ReplyLimits::errorBodyBytes) stop(Stop::ErrorBodyCut);
}

void ReplyWatch::progressed(qint64 total) {
    m_lowSpeed.received(total);
}

bool ReplyWatch::withinLimit(qint64 bytes) {
    if (m_maxBytes < 0 || bytes <= m_maxBytes) return true;
    stop(Stop::OverLimit);
    return false;
}

void ReplyWatch::stop(Stop why) {
    if (m_stop != Stop::None) return;
    m_stop = why;
    queueAbort();
}

bool ReplyWatch::wholeBodyIn() const {
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() && m_took + m_reply->bytesAvailable() >= length.toLongLong();
}

// Ends the reply unless it has ended or is about to. Its end may already be queued behind the
// data that makes us stop; so the abort comes after what is queued for the reply has been
// delivered, and is left out once the whole body is in, which keeps a whole answer's own ending
// (an error status's above all) from being turned into our abort.
void ReplyWatch::queueAbort() {
    QNetworkReply* const reply = m_reply;
    if (!reply || reply->isFinished()) return;
    QMetaObject::invokeMethod(
        reply,
        [reply, watch = QPointer<ReplyWatch>(this)] {
            QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
            if (!watch || reply->isFinished() || reply->error() != QNetworkReply::NoError) return;
            if (!watch->wholeBodyIn()) reply->abort();
        },
        Qt::QueuedConnection);
}

ReplyWatch::Ending ReplyWatch::ending() const {
    if (m_cancelled) return Ending::Cancelled;
    if (m_stop == Stop::Redirect) return Ending::Redirected;
    if (m_stop == Stop::ConflictingLength) return Ending::ConflictingLength;
    // Its status is the answer, however its body ended.
    if (m_reply && ReplyStatus::isError(ReplyStatus::httpStatus(m_reply)))
        return Ending::ErrorAnswer;
    if (m_stop == Stop::OutOfTime || m_stop == Stop::TooSlow) return Ending::TimedOut;
    if (m_stop == Stop::OverLimit) return Ending::OverLimit;
    if (m_stop == Stop::ByTransport) return Ending::ByTransport;
    if (m_reply && ReplyStatus::transportFailure(m_reply)) return Ending::TransportFailure;
    return Ending::Finished;
}

std::optional<PlatformError> ReplyWatch::failure() const {
    switch (ending()) {
    case Ending::Cancelled:
        return PlatformError::cancelled();
    case Ending::ConflictingLength:
        return PlatformError::fromNetwork(QNetworkReply::ProtocolFailure,
                                          QStringLiteral("the answer gives two different lengths"));
    case Ending::TimedOut:
        return PlatformError::fromNetwork(QNetworkReply::TimeoutError,
                                          m_reply ? m_reply->errorString() : QString(), true);
    case Ending::TransportFailure:
        return ReplyStatus::transportFailure(m_reply);
    default:
        return std::nullopt;
    }
}
