#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QNetworkReply>
#include <QProcess>
#include <QString>
#include <exception>
#include <system_error>

namespace ErrorDomain {
inline const QString url = QStringLiteral("NSURLErrorDomain");
inline const QString cocoa = QStringLiteral("NSCocoaErrorDomain");
inline const QString posix = QStringLiteral("NSPOSIXErrorDomain");
inline const QString app = QStringLiteral("CartwheelErrorDomain");
} // namespace ErrorDomain

// Error codes as the home platform numbers them, so wording rules can test them directly.
namespace UrlError {
constexpr int unknown = -1;
constexpr int cancelled = -999;
constexpr int badURL = -1000;
constexpr int timedOut = -1001;
constexpr int unsupportedURL = -1002;
constexpr int cannotFindHost = -1003;
constexpr int cannotConnectToHost = -1004;
constexpr int networkConnectionLost = -1005;
constexpr int dnsLookupFailed = -1006;
constexpr int httpTooManyRedirects = -1007;
constexpr int notConnectedToInternet = -1009;
constexpr int badServerResponse = -1011;
constexpr int userAuthenticationRequired = -1013;
constexpr int insecureConnectionRefused = -1022;
constexpr int secureConnectionFailed = -1200;
constexpr int serverCertificateUntrusted = -1202;
} // namespace UrlError

namespace CocoaError {
constexpr int fileNoSuchFile = 4;
constexpr int fileReadUnknown = 256;
constexpr int fileReadNoPermission = 257;
constexpr int fileReadNoSuchFile = 260;
constexpr int fileWriteUnknown = 512;
constexpr int fileWriteNoPermission = 513;
constexpr int fileWriteFileExists = 516;
constexpr int fileWriteOutOfSpace = 640;
constexpr int fileWriteVolumeReadOnly = 642;
// The nearest code for a program that could not be started for any other reason.
constexpr int executableLoad = 3587;
} // namespace CocoaError

// An error of the platform (network, file system, processes), seen as domain, code and one
// readable sentence. Every Qt or OS failure is translated into one of these in this file only.
class PlatformError : public std::exception {
public:
    PlatformError(QString domain, qint64 code, QString description);

    const QString& domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    const QString& description() const { return m_description; }
    // The Qt error it was translated from, by its enum name ("QNetworkReply::
    // ConnectionRefusedError"); empty for the others. Details on Linux name it, so that a
    // report can be traced to Qt's own error.
    const QString& qtName() const { return m_qtName; }
    const char* what() const noexcept override { return m_what.constData(); }

    static PlatformError cancelled();
    // An answer that came over https named a plain-http address to fetch next.
    static PlatformError insecureLink();

    // `timedOut` tells an inactivity time-out apart from our own abort: Qt reports both as
    // OperationCanceledError.
    static PlatformError fromNetwork(QNetworkReply::NetworkError error, const QString& qtText,
                                     bool timedOut = false);

    enum class FileAction { Read, Write, Remove };
    // A failed file-system call on `path`; the action decides the code and the wording.
    static PlatformError fromFileSystem(std::error_code ec, const QString& path, FileAction action);
    static PlatformError fromErrno(int err);
    static PlatformError fromProcess(QProcess::ProcessError error, const QString& program,
                                     const QString& qtText);

private:
    static PlatformError networkView(QNetworkReply::NetworkError error, const QString& qtText,
                                     bool timedOut);

    QString m_domain;
    qint64 m_code;
    QString m_description;
    QString m_qtName;
    QByteArray m_what;
};
