#pragma once

#include "errors/Cancellation.h"
#include "net/LowSpeedLimit.h"
#include "platform/PlatformError.h"

#include <QObject>
#include <QPointer>
#include <optional>

class QNetworkReply;
class QNetworkRequest;
class QTimer;

// Everything that may end one reply early, for both transports: our cancel, a deadline, the
// low-speed limit, the size limit, an error answer's body cut short, and headers that make the
// body useless (a redirect, two different lengths). It stops the reply once, after what is
// already queued for it, and says afterwards how the reply ended. The transport reads
// the body itself and tells the watcher what it took.
class ReplyWatch : public QObject {
public:
    // Why the reply was stopped. Only the first reason counts; later ones are ignored.
    enum class Stop {
        None,
        Redirect,          // the headers point elsewhere: nothing of the body is read
        ConflictingLength, // the headers give two different lengths
        ErrorBodyCut,      // an error answer's body, read as far as it is worth
        OverLimit,         // the body, announced or received, is larger than allowed
        OutOfTime,         // the deadline passed
        TooSlow,           // the body came slower than its LowSpeedLimit
        ByTransport,       // the transport's own reason: a failed write, a body it cannot unpack
    };

    // How a finished reply ended, in the order a transport acts on it: the first that applies.
    enum class Ending {
        Cancelled,         // our cancel came before the reply had finished
        Redirected,        // stopped for a redirect
        ConflictingLength, // stopped for two different lengths
        ErrorAnswer,       // an HTTP status other than 2xx: the status is the answer
        TimedOut,          // out of time or too slow
        OverLimit,         // stopped past the size limit
        ByTransport,       // stopped by the transport for a reason of its own
        TransportFailure,  // Qt's own failure, its transfer time-out included
        Finished,          // a whole answer
    };

    struct Bounds {
        LowSpeedLimit lowSpeed;
        qint64 maxBytes = -1;             // none when negative
        const QTimer* deadline = nullptr; // ends the reply as out of time when it fires
    };

    // Watches `reply` from its start: construct it before the reply's first signal.
    ReplyWatch(QNetworkReply* reply, Bounds bounds, CancelHandle cancel);

    // Redirects are followed by the caller (see Redirect), HTTP/2 stays off (its flow control
    // gives a stream's window back whether or not we have read the data, so the read buffer
    // would not bound it), and the body is asked for as it is.
    static void bound(QNetworkRequest& request);

    // `bytes` more of the body, as sent, taken from the reply.
    void took(qint64 bytes);
    // The body's progress as the low-speed limit counts it: `total` bytes so far.
    void progressed(qint64 total);
    // Whether `bytes` of the body stay within the size limit; stops the reply when not.
    bool withinLimit(qint64 bytes);
    void stop(Stop why);

    // Whether the reply is being stopped (or was): its body is of no further use.
    bool stopping() const { return m_cancelled || m_stop != Stop::None; }
    Stop stoppedFor() const { return m_stop; }
    bool cancelled() const { return m_cancelled; }

    // How the finished reply ended.
    Ending ending() const;
    // The error of an ending that is a failure in its own right (Cancelled, ConflictingLength,
    // TimedOut, TransportFailure); none for the others, which the transport words itself.
    std::optional<PlatformError> failure() const;

private:
    void headersArrived();
    void queueAbort();
    bool wholeBodyIn() const;

    QPointer<QNetworkReply> m_reply;
    qint64 m_maxBytes;
    LowSpeedWatch m_lowSpeed;
    qint64 m_took = 0;
    bool m_cutsErrorBody = false; // an error answer whose body is read only as far as it is worth
    bool m_cancelled = false;
    Stop m_stop = Stop::None;
};
