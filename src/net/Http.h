#pragma once

#include "errors/Cancellation.h"
#include "net/TransferTuning.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <optional>

// Whole-body requests for small answers (the release list, the store page, the link reply).
namespace Http {

struct Reply {
    std::optional<int> status; // none when the answer was not HTTP
    QByteArray body;
    // The body passed the caller's limit: the request was aborted there and `body` is empty.
    bool overLimit = false;
    QUrl url; // where the answer came from, after any redirects
    QList<QPair<QByteArray, QByteArray>> headers = {}; // of a whole answer
    // Set when the body came compressed and could not be unpacked: why. `body` is empty; the
    // caller words it as a reply it could not read.
    std::optional<QString> undecodable = std::nullopt;
    // The body is a kept answer from the manager's cache (fresh, or confirmed by a 304).
    bool fromCache = false;

    // The value of the header `name` (any letter case); empty when it is missing.
    QByteArray header(const QByteArray& name) const;
};

// Sends the request and waits for the whole body, of at most `maxBodyBytes` bytes. HTTP error
// statuses are answers, not failures. Throws PlatformError for transport failures: -999 when
// `cancel` fires, -1001 when the request's transfer time-out expires or the body arrives
// slower than the tuning's LowSpeedLimit. `manager` must outlive the task.
QCoro::Task<Reply> send(QNetworkAccessManager* manager, QNetworkRequest request, QByteArray verb,
                        QByteArray body, CancelHandle cancel, qint64 maxBodyBytes,
                        TransferTuning tuning = {});

// The details that explain a reply over its limit.
QString overLimitDetails(qint64 maxBodyBytes);

// The process-wide manager for requests that share nothing with others; parented to the app.
QNetworkAccessManager* sharedManager();

} // namespace Http
