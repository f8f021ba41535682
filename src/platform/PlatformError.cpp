/*
 * Turns failures from Qt's network and process classes, from std::error_code and from errno into
 * one error type with a domain, a code and a sentence fit to show. Each `from...` function takes
 * one kind of source and picks the code and the sentence together, so callers can test the first
 * and display the second. The small helpers before them build the shared pieces: the quoted file
 * name, the reason in brackets, the network domain. Inputs without a case of their own still give
 * an error, with a general code and, where there is one, the source's own text.
 */
#include "platform/PlatformError.h"

#include <QFileInfo>
#include <QMetaEnum>
#include <cerrno>
#include <cstring>

// `m_what` is made from the member because the parameter has been moved from by then. Members are
// initialized in the order they are declared, so `m_description` must be declared before `m_what`.
PlatformError::PlatformError(QString domain, qint64 code, QString description)
    : m_domain(std::move(domain)), m_code(code), m_description(std::move(description)),
      m_what(m_description.toUtf8()) {}

PlatformError PlatformError::cancelled() {
    return {ErrorDomain::url, UrlError::cancelled, QStringLiteral("cancelled")};
}

// Shares its code with the InsecureRedirectError case of `networkView`, so a caller that tests the
// code treats both alike; only the sentence differs.
PlatformError PlatformError::insecureLink() {
    return {ErrorDomain::url, UrlError::insecureConnectionRefused,
            QStringLiteral("The server's secure answer pointed to an insecure address.")};
}

namespace {

PlatformError url(int code, const QString& description) {
    return {ErrorDomain::url, code, description};
}

// Expects `sentence` without its full stop, which is added here after the reason: `Could not start
// X` becomes `Could not start X.` or `Could not start X (reason).`
QString withReason(const QString& sentence, const QString& qtText) {
    if (qtText.isEmpty()) return sentence + u'.';
    return sentence + QStringLiteral(" (") + qtText + QStringLiteral(").");
}

// Shows only the last part of the path, so /usr/bin/tool reads as “tool”.
QString quoted(const QString& path) {
    return QStringLiteral("\u201C") + QFileInfo(path).fileName() + QStringLiteral("\u201D");
}

} // namespace

PlatformError PlatformError::fromNetwork(QNetworkReply::NetworkError error, const QString& qtText,
                                         bool timedOut) {
    // The translation folds several Qt codes into one, so the exact Qt name is added afterwards,
    // in one place for every case. A value that the enum does not know has no key, and `m_qtName`
    // then stays as the constructor left it.
    PlatformError translated = networkView(error, qtText, timedOut);
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    if (name) translated.m_qtName = QStringLiteral("QNetworkReply::") + QLatin1StringView(name);
    return translated;
}

PlatformError PlatformError::networkView(QNetworkReply::NetworkError error, const QString& qtText,
                                         bool timedOut) {
    using E = QNetworkReply::NetworkError;
    switch (error) {
    case E::OperationCanceledError:
        // An aborted request has the same Qt code whoever aborted it; only `timedOut` tells a time
        // limit from a cancellation. With it set, the case falls through and reads like Qt's own
        // time-out.
        if (!timedOut) return cancelled();
        [[fallthrough]];
    case E::TimeoutError:
    case E::ProxyTimeoutError:
        return url(UrlError::timedOut, QStringLiteral("The request timed out."));
    case E::HostNotFoundError:
    case E::ProxyNotFoundError:
        return url(UrlError::cannotFindHost,
                   QStringLiteral("A server with the specified hostname could not be found."));
    case E::ConnectionRefusedError:
    case E::ProxyConnectionRefusedError:
        return url(UrlError::cannotConnectToHost,
                   QStringLiteral("Could not connect to the server."));
    case E::RemoteHostClosedError:
    case E::ProxyConnectionClosedError:
    case E::TemporaryNetworkFailureError:
        return url(UrlError::networkConnectionLost,
                   QStringLiteral("The network connection was lost."));
    case E::NetworkSessionFailedError:
    case E::BackgroundRequestNotAllowedError:
        return url(UrlError::notConnectedToInternet,
                   QStringLiteral("The Internet connection appears to be offline."));
    case E::SslHandshakeFailedError:
        return url(
            UrlError::secureConnectionFailed,
            withReason(QStringLiteral("A secure connection to the server cannot be made"), qtText));
    case E::TooManyRedirectsError:
        return url(UrlError::httpTooManyRedirects, QStringLiteral("Too many HTTP redirects."));
    case E::InsecureRedirectError:
        return url(UrlError::insecureConnectionRefused,
                   QStringLiteral("The server redirected to an insecure address."));
    case E::ProtocolUnknownError:
        return url(UrlError::unsupportedURL, QStringLiteral("Unsupported URL."));
    case E::ProxyAuthenticationRequiredError:
    case E::AuthenticationRequiredError:
        return url(UrlError::userAuthenticationRequired,
                   QStringLiteral("The server requires a user name and password."));
    case E::ProtocolInvalidOperationError:
    case E::ProtocolFailure:
        return url(UrlError::badServerResponse,
                   withReason(QStringLiteral("The server sent a response that could not be read"),
                              qtText));
    // Also takes the codes Qt gives for HTTP statuses such as 404 (ContentNotFoundError), since
    // only the authentication one has a case above. Qt's text is kept in brackets, as the sentence
    // alone says nothing of the cause.
    default:
        return url(UrlError::unknown,
                   withReason(QStringLiteral("An unknown network error occurred"), qtText));
    }
}

namespace {

// A removal words its failure as a removal, not as a failed save.
PlatformError removalError(int err, const QString& name, const QString& reason) {
    // `name` arrives already quoted. There is no case for a missing path, which would end in the
    // default with the system's reason.
    switch (err) {
    case EACCES:
    case EPERM:
        return {ErrorDomain::cocoa, CocoaError::fileWriteNoPermission,
                QStringLiteral("%1 couldn\u2019t be removed because you don\u2019t have permission "
                               "to access it.")
                    .arg(name)};
    case EROFS:
        return {ErrorDomain::cocoa, CocoaError::fileWriteVolumeReadOnly,
                QStringLiteral("%1 couldn\u2019t be removed because the volume is read only.")
                    .arg(name)};
    // Both values go into a single `arg` call, which fills the places in one pass. With two
    // chained calls, a file name containing `%2` would have the reason put inside it.
    default:
        return {ErrorDomain::cocoa, CocoaError::fileWriteUnknown,
                QStringLiteral("%1 couldn\u2019t be removed: %2.").arg(name, reason)};
    }
}

} // namespace

PlatformError PlatformError::fromFileSystem(std::error_code ec, const QString& path,
                                            FileAction action) {
    // The cases below compare this with errno constants, so the error code must carry an errno
    // value, as those of the system and generic categories do on POSIX systems.
    const int err = ec.value();
    // Removal leaves before the switch, whose sentences speak of opening and saving. An action
    // that is neither Remove nor Read is worded as a save.
    if (action == FileAction::Remove)
        return removalError(err, quoted(path), QString::fromStdString(ec.message()));
    const bool read = action == FileAction::Read;
    const QString name = quoted(path);
    const QString reason = QString::fromStdString(ec.message());
    switch (err) {
    case ENOENT:
        return {ErrorDomain::cocoa,
                read ? CocoaError::fileReadNoSuchFile : CocoaError::fileNoSuchFile,
                QStringLiteral("The file %1 couldn\u2019t be %2 because there is no such file.")
                    .arg(name, read ? QStringLiteral("opened") : QStringLiteral("saved"))};
    // Shares its codes with ENOENT, as the file cannot be reached in either case, but says what
    // stands in the way: for a/b/c, `b` may be a plain file.
    case ENOTDIR:
        return {ErrorDomain::cocoa,
                read ? CocoaError::fileReadNoSuchFile : CocoaError::fileNoSuchFile,
                QStringLiteral("The file %1 couldn\u2019t be %2 because a file is in the way "
                               "where a folder should be.")
                    .arg(name, read ? QStringLiteral("opened") : QStringLiteral("saved"))};
    case EACCES:
    case EPERM:
        if (read)
            return {
                ErrorDomain::cocoa, CocoaError::fileReadNoPermission,
                QStringLiteral("The file %1 couldn\u2019t be opened because you don\u2019t have "
                               "permission to view it.")
                    .arg(name)};
        return {ErrorDomain::cocoa, CocoaError::fileWriteNoPermission,
                QStringLiteral("You don\u2019t have permission to save the file %1.").arg(name)};
    case ENOSPC:
    case EDQUOT:
        return {ErrorDomain::cocoa, CocoaError::fileWriteOutOfSpace,
                QStringLiteral("The file %1 couldn\u2019t be saved because there isn\u2019t enough "
                               "space.")
                    .arg(name)};
    // POSIX lets a rename onto a folder that is not empty fail with either of these, so they are
    // handled together.
    case EEXIST:
    case ENOTEMPTY:
        return {ErrorDomain::cocoa, CocoaError::fileWriteFileExists,
                QStringLiteral("%1 couldn\u2019t be saved because an item with the same name "
                               "already exists.")
                    .arg(name)};
    case EROFS:
        return {
            ErrorDomain::cocoa, CocoaError::fileWriteVolumeReadOnly,
            QStringLiteral("The file %1 couldn\u2019t be saved because the volume is read only.")
                .arg(name)};
    default:
        return {ErrorDomain::cocoa,
                read ? CocoaError::fileReadUnknown : CocoaError::fileWriteUnknown,
                QStringLiteral("The file %1 couldn\u2019t be %2: %3.")
                    .arg(name, read ? QStringLiteral("opened") : QStringLiteral("saved"), reason)};
    }
}

// Keeps the errno itself as the code, under the posix domain, so callers can compare it with
// constants such as ENOENT. strerror gives no full stop, so one is added.
PlatformError PlatformError::fromErrno(int err) {
    return {ErrorDomain::posix, err, QString::fromLocal8Bit(std::strerror(err)) + u'.'};
}

PlatformError PlatformError::fromProcess(QProcess::ProcessError error, const QString& program,
                                         const QString& qtText) {
    const QString name = quoted(program);
    // The errno is recovered by looking for each candidate's strerror text in Qt's message; the
    // first found wins. A message holding `Permission denied` thus gives EACCES and `Could not
    // start “tool”: Permission denied.` This works only while both texts are in the same language,
    // and a new errno has to be added to the list to be recognized.
    if (error == QProcess::FailedToStart) {
        // QProcess keeps no errno, only strerror's text inside its message.
        for (int err : {EACCES, ENOENT, ENOEXEC, ENOMEM, E2BIG, ETXTBSY}) {
            if (qtText.contains(QString::fromLocal8Bit(std::strerror(err))))
                return {ErrorDomain::posix, err,
                        QStringLiteral("Could not start %1: %2.")
                            .arg(name, QString::fromLocal8Bit(std::strerror(err)))};
        }
    }
    // Reached when the error is not FailedToStart or no candidate matched. Without an errno the
    // posix domain would have no code to carry, so a general one is used and Qt's text goes in
    // brackets.
    return {ErrorDomain::cocoa, CocoaError::executableLoad,
            withReason(QStringLiteral("Could not start %1").arg(name), qtText)};
}
