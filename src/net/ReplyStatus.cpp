#include "net/ReplyStatus.h"

namespace ReplyStatus {

namespace {

// The errors Qt derives from an HTTP status of 400 or more.
bool comesFromStatus(QNetworkReply::NetworkError error) {
    using E = QNetworkReply::NetworkError;
    // Qt numbers its errors in blocks, so two ranges cover the 4xx and 5xx ones; the two errors
    // below lie outside them.
    const int value = static_cast<int>(error);
    if (value >= E::ContentAccessDenied && value <= E::UnknownContentError) return true;
    if (value >= E::InternalServerError && value <= E::UnknownServerError) return true;
    return error == E::ProtocolInvalidOperationError ||
           error == E::ProxyAuthenticationRequiredError;
}

} // namespace

std::optional<int> httpStatus(const QNetworkReply* reply) {
    // Qt's file replies claim a 200 once their body has been read.
    const QString scheme = reply->url().scheme();
    if (scheme != u"http" && scheme != u"https") return std::nullopt;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return std::nullopt;
    return status.toInt();
}

bool conflictingLength(const QNetworkReply* reply) {
    // Qt joins repeated headers with commas and takes the first length for the body.
    const QList<QByteArray> lengths = reply->rawHeader("Content-Length").split(',');
    for (const QByteArray& length : lengths)
        if (length.trimmed() != lengths.first().trimmed()) return true;
    return false;
}

std::optional<PlatformError> transportFailure(const QNetworkReply* reply) {
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError) return std::nullopt;
    const std::optional<int> status = httpStatus(reply);
    // Both tests are needed: a 404 with ContentNotFoundError is an answer, but a 404 whose
    // connection closed halfway through the body is still a failure.
    if (status && *status >= 400 && comesFromStatus(error)) return std::nullopt;
    return PlatformError::fromNetwork(error, reply->errorString(),
                                      error == QNetworkReply::OperationCanceledError);
}

} // namespace ReplyStatus
