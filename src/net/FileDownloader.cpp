#include "net/FileDownloader.h"

#include "errors/AppError.h"
#include "net/PartFile.h"
#include "net/ReplyStatus.h"
#include "platform/PlatformError.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QScopeGuard>
#include <stdexcept>

namespace {

// Bytes Qt may hold for us between two readyRead signals; we write them out at once.
constexpr qint64 kReadBufferSize = 1024 * 1024;

qint64 announcedLength(const QNetworkReply* reply) {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

// Qt unpacks compressed bodies, so their length no longer matches Content-Length.
bool isEncoded(const QNetworkReply* reply) {
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    return !encoding.isEmpty() && encoding != "identity";
}

} // namespace

FileDownloader::FileDownloader(QString destination, ProgressCallback onProgress, QObject* parent)
    : QObject(parent), m_destination(std::move(destination)), m_onProgress(std::move(onProgress)) {}

FileDownloader::~FileDownloader() = default;

QCoro::Task<QString> FileDownloader::download(QNetworkRequest request, CancelHandle cancel) {
    if (m_started) throw std::logic_error("FileDownloader::download runs once per object");
    m_started = true;
    if (cancel && cancel->isCancelled()) throw PlatformError::cancelled();

    m_part = std::make_unique<PartFile>(m_destination);
    // Whatever way this ends, the partial file goes; after commit() there is none left.
    const auto dropPart = qScopeGuard([this] { m_part.reset(); });
    m_part->open();

    m_reply = m_manager.get(request);
    m_reply->setReadBufferSize(kReadBufferSize);
    connect(m_reply, &QNetworkReply::readyRead, this, &FileDownloader::drain);
    QMetaObject::Connection onCancel;
    if (cancel) {
        onCancel = connect(cancel.get(), &CancelToken::cancelled, m_reply, [this] {
            // The resume after the end is queued: a cancel in that gap comes too late to count.
            if (m_reply->isFinished()) return;
            m_cancelled = true;
            m_reply->abort();
        });
    }

    co_await qCoro(m_reply.data()).waitForFinished();
    disconnect(onCancel);
    drain();
    m_reply->deleteLater();
    finishOrThrow(request);
    co_return m_destination;
}

void FileDownloader::drain() {
    if (!m_reply || !m_part || m_writeFailure) return;
    const qint64 expected = announcedLength(m_reply);
    while (m_reply && m_reply->bytesAvailable() > 0) {
        const QByteArray chunk = m_reply->read(kReadBufferSize);
        if (chunk.isEmpty()) break;
        try {
            m_part->write(chunk.constData(), chunk.size());
        } catch (const PlatformError& error) {
            m_writeFailure = std::make_unique<PlatformError>(error);
            m_reply->abort();
            return;
        }
        m_hash.addData(chunk);
        m_written += chunk.size();
        if (m_onProgress) m_onProgress(m_written, expected);
    }
}

void FileDownloader::finishOrThrow(const QNetworkRequest& request) {
    if (m_writeFailure) throw *m_writeFailure;
    if (m_cancelled) throw PlatformError::cancelled();
    if (const auto failure = ReplyStatus::transportFailure(m_reply)) throw *failure;

    const std::optional<int> status = ReplyStatus::httpStatus(m_reply);
    if (status && (*status < 200 || *status > 299)) {
        throw AppError(QStringLiteral("The server answered with error %1.").arg(*status),
                       request.url().toString(QUrl::FullyEncoded));
    }
    const qint64 expected = announcedLength(m_reply);
    if (status && expected >= 0 && m_written != expected && !isEncoded(m_reply)) {
        throw PlatformError::fromNetwork(
            QNetworkReply::RemoteHostClosedError,
            QStringLiteral("the body ended after %1 of %2 bytes").arg(m_written).arg(expected));
    }
    m_part->commit();
    m_sha256 = QString::fromLatin1(m_hash.result().toHex());
}

#include "moc_FileDownloader.cpp"
