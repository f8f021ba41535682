#pragma once

#include "errors/Cancellation.h"
#include "net/Progress.h"

#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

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
    QString m_destination;
    ProgressCallback m_onProgress;
    QString m_sha256;
};
