/*
 * Translates HTTP statuses and socket errors into the error code and text of a QNetworkReply.
 * ofStatus serves answers that did arrive, ofSocket connections that failed, and cancelled gives
 * only a text, leaving the code to its caller. The texts are looked up under Qt's own translation
 * contexts, so context and wording must both match Qt's for its translations to be found;
 * otherwise the English text is returned.
 */
#include "net/WireErrors.h"

#include <QCoreApplication>

namespace WireErrors {

namespace {

// Each code returned here is one that ReplyStatus::comesFromStatus accepts. A code outside its
// ranges would make transportFailure report an answered request as a failed transfer.
QNetworkReply::NetworkError errorOfStatus(int status) {
    using E = QNetworkReply::NetworkError;
    switch (status) {
    case 400:
    case 418:
        return E::ProtocolInvalidOperationError;
    case 401:
        return E::AuthenticationRequiredError;
    case 403:
        return E::ContentAccessDenied;
    case 404:
        return E::ContentNotFoundError;
    case 405:
        return E::ContentOperationNotPermittedError;
    case 407:
        return E::ProxyAuthenticationRequiredError;
    case 409:
        return E::ContentConflictError;
    case 410:
        return E::ContentGoneError;
    case 500:
        return E::InternalServerError;
    case 501:
        return E::OperationNotImplementedError;
    case 503:
        return E::ServiceUnavailableError;
    default:
        // Statuses without a case of their own: 502 becomes UnknownServerError, 429
        // UnknownContentError.
        return status > 500 ? E::UnknownServerError : E::UnknownContentError;
    }
}

} // namespace

Named ofStatus(int status, const QByteArray& reason, const QUrl& url) {
    if (status < 400) return {};
    // 401 and 407 have fixed texts without address or reason, so they are answered before the
    // general wording.
    if (status == 401)
        return {QNetworkReply::AuthenticationRequiredError,
                QCoreApplication::translate("QHttp", "Host requires authentication")};
    if (status == 407)
        return {QNetworkReply::ProxyAuthenticationRequiredError,
                QCoreApplication::translate("QHttp", "Proxy requires authentication")};
    // Both values go into one arg() call, which does not search inserted text for markers. With
    // chained calls, a %2F in the address would be taken for the marker %2.
    return {
        errorOfStatus(status),
        QCoreApplication::translate("QNetworkReply", "Error transferring %1 - server replied: %2")
            .arg(url.toString(), QString::fromLatin1(reason))};
}

Named ofSocket(QAbstractSocket::SocketError error, const QString& socketText, const QString& host) {
    using S = QAbstractSocket::SocketError;
    using E = QNetworkReply::NetworkError;
    // Where a fixed text is used, `socketText` is dropped; elsewhere it is passed on, since it
    // holds the detail the code lacks.
    switch (error) {
    case S::HostNotFoundError:
        return {E::HostNotFoundError,
                QCoreApplication::translate("QHttp", "Host %1 not found").arg(host)};
    case S::ConnectionRefusedError:
        return {E::ConnectionRefusedError,
                QCoreApplication::translate("QHttp", "Connection refused")};
    case S::RemoteHostClosedError:
        return {E::RemoteHostClosedError,
                QCoreApplication::translate("QHttp", "Connection closed")};
    case S::SocketTimeoutError:
        return {E::TimeoutError,
                QCoreApplication::translate("QAbstractSocket", "Socket operation timed out")};
    case S::ProxyConnectionRefusedError:
        return {E::ProxyConnectionRefusedError, socketText};
    case S::ProxyAuthenticationRequiredError:
        return {E::ProxyAuthenticationRequiredError,
                QCoreApplication::translate("QHttp", "Proxy requires authentication")};
    case S::ProxyConnectionClosedError:
        return {E::ProxyConnectionClosedError, socketText};
    case S::ProxyConnectionTimeoutError:
        return {E::ProxyTimeoutError, socketText};
    case S::ProxyNotFoundError:
        return {E::ProxyNotFoundError, socketText};
    // Shares its code with a closed proxy connection; only the text tells the two apart.
    case S::ProxyProtocolError:
        return {E::ProxyConnectionClosedError, socketText};
    // Three TLS failures share one code, so the socket's own words are appended to say which it
    // was.
    case S::SslHandshakeFailedError:
    case S::SslInternalError:
    case S::SslInvalidUserDataError:
        return {E::SslHandshakeFailedError,
                QCoreApplication::translate("QHttp", "SSL handshake failed") +
                    QStringLiteral(": ") + socketText};
    case S::NetworkError:
    case S::TemporaryError:
        return {E::TemporaryNetworkFailureError, socketText};
    // Errors not listed above keep at least the socket's text.
    default:
        return {E::UnknownNetworkError, socketText};
    }
}

QString cancelled() {
    return QCoreApplication::translate("QNetworkReply", "Operation canceled");
}

} // namespace WireErrors
