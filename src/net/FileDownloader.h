#pragma once

#include "errors/Cancellation.h"
#include "net/Progress.h"

#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class PartFile;
class PlatformError;
class QNetworkReply;

// Downloads one file straight to disk: the body streams into a temporary file beside the
// destination, which replaces the destination only after a 2xx answer. One object, one download.
class FileDownloader : public QObject {
    Q_OBJECT
public:
    FileDownloader(QString destination, ProgressCallback onProgress, QObject* parent = nullptr);
    ~FileDownloader() override;

    // Returns the destination once the file is in place. Throws AppError for a non-2xx status
    // ("The server answered with error {code}.", details = the address) and PlatformError for
    // transport and file failures (-999 on cancel, -1001 on the request's inactivity time-out).
    // The object must outlive the returned task.
    QCoro::Task<QString> download(QNetworkRequest request, CancelHandle cancel);

    // Lower-case hex SHA-256 of the body, computed while it streamed; valid after success.
    QString sha256() const { return m_sha256; }

private:
    void drain();
    void finishOrThrow(const QNetworkRequest& request);

    QString m_destination;
    ProgressCallback m_onProgress;
    QString m_sha256;

    // Its own manager: nothing (cookies, connections) is shared with other requests.
    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<PartFile> m_part;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_written = 0;
    bool m_started = false;
    bool m_cancelled = false;
    std::unique_ptr<PlatformError> m_writeFailure;
};
