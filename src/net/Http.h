#pragma once

#include "errors/Cancellation.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <optional>

// Whole-body requests for small answers (the release list, the store page, the link reply).
namespace Http {

struct Reply {
    std::optional<int> status; // none when the answer was not HTTP
    QByteArray body;
    QUrl url; // where the answer came from, after any redirects
};

// Sends the request and waits for the whole body. HTTP error statuses are answers, not
// failures. Throws PlatformError for transport failures: -999 when `cancel` fires, -1001 when
// the request's transfer time-out expires. `manager` must outlive the task.
QCoro::Task<Reply> send(QNetworkAccessManager* manager, QNetworkRequest request, QByteArray verb,
                        QByteArray body, CancelHandle cancel);

// The process-wide manager for requests that share nothing with others; parented to the app.
QNetworkAccessManager* sharedManager();

} // namespace Http
