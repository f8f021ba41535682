#include "net/FileDownloader.h"

#include "errors/AppError.h"
#include "net/BackgroundHash.h"
#include "net/BlockRing.h"
#include "net/BodyDecoder.h"
#include "net/LowSpeedLimit.h"
#include "net/PartFile.h"
#include "net/Redirect.h"
#include "net/ReplyLimits.h"
#include "net/ReplyStatus.h"
#include "platform/PlatformError.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTimer>
#include <stdexcept>

namespace {

// Bytes Qt may hold for us between two readyRead signals: enough that the receiving thread goes
// on while we write. 2 MiB cost about 3 MiB of peak memory more than this and bought no speed;
// 512 KiB was slower on a busy machine, whose disk then stalls our writes (bench_install).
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

// A compressed answer that could not be unpacked: `how` says what was wrong with it.
PlatformError undecodableFile(const QString& how) {
    return PlatformError::fromNetwork(
        QNetworkReply::ProtocolFailure,
        QStringLiteral("the download came compressed, and its compression is %1").arg(how));
}

PlatformError conflictingLengths() {
    return PlatformError::fromNetwork(QNetworkReply::ProtocolFailure,
                                      QStringLiteral("the answer gives two different lengths"));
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
    // Whatever way this ends, the hashing thread stops before the outcome is reported, the blocks
    // it held (and the one being filled) go with their ring, and the partial file goes; after
    // commit() or keepAs() there is none left.
    const auto dropPart = qScopeGuard([this] {
        m_hash.reset();
        m_filling.reset();
        m_ring.reset();
        m_part.reset();
    });
    QNetworkRequest first = request;
    m_resume.open(*m_part, first);
    if (m_hashing || m_expectation.digest) m_hash = std::make_unique<BackgroundHash>();

    QMetaObject::Connection onCancel;
    if (cancel) {
        onCancel = connect(cancel.get(), &CancelToken::cancelled, this, [this] {
            // The resume after the end is queued: a cancel in that gap comes too late to count.
            if (!m_reply || m_reply->isFinished()) return;
            m_cancelled = true;
            m_reply->abort();
        });
    }
    const auto disconnectCancel = qScopeGuard([onCancel] { disconnect(onCancel); });

    co_await transfer(first, cancel);
    if (m_startAgain && !m_cancelled && !m_failure) {
        m_part->restart();
        if (m_hash) m_hash->restart();
        m_written = 0;
        m_resume.dropOffer();
        m_filling.reset();
        m_startDecided = m_startAgain = false;
        co_await transfer(request, cancel);
    }
    try {
        finishOrThrow(request);
    } catch (...) {
        keepIfWorthIt();
        throw;
    }
    co_return m_destination;
}

QCoro::Task<void> FileDownloader::transfer(QNetworkRequest request, CancelHandle cancel) {
    Redirect::Hop hop{std::move(request), "GET", {}};
    for (int hops = 0;; ++hops) {
        if (cancel && cancel->isCancelled()) m_cancelled = true;
        if (m_cancelled) co_return;
        // Each hop is a reply of its own with every bound (see Redirect); HTTP/2 stays off, as
        // its flow control would not hold to the read buffer.
        hop.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::ManualRedirectPolicy);
        hop.request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        // The file as it is; one that comes compressed all the same is unpacked in drain().
        hop.request.setRawHeader("Accept-Encoding", "identity");
        m_redirecting = false;
        m_reply = m_manager.get(hop.request);
        m_reply->setReadBufferSize(kReadBufferSize);
        m_lowSpeed = std::make_unique<LowSpeedWatch>(m_reply, LowSpeedLimit::of(hop.request));
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &FileDownloader::headersArrived);
        connect(m_reply, &QNetworkReply::readyRead, this, &FileDownloader::drain);

        co_await qCoro(m_reply.data()).waitForFinished();
        if (m_redirecting && !m_cancelled && !m_failure) {
            try {
                hop = Redirect::follow(m_reply, hop, hops);
            } catch (const PlatformError&) {
                m_failure = std::current_exception();
            }
            m_reply->deleteLater();
            if (!m_failure) continue;
            co_return;
        }
        drain();
        handOnFilling();                                  // the last block, however full
        if (!m_startDecided && !m_failure) decideStart(); // an answer without a body
        report();                                         // the last figures, before the end
        m_reply->deleteLater();
        co_return;
    }
}

void FileDownloader::headersArrived() {
    if (!m_reply) return;
    if (Redirect::asked(m_reply)) {
        // Where the file is, not the file: nothing of this body is read.
        m_redirecting = true;
        stopReply();
        return;
    }
    if (ReplyStatus::conflictingLength(m_reply)) {
        failWith(std::make_exception_ptr(conflictingLengths()));
        return;
    }
    if (ReplyStatus::isError(ReplyStatus::httpStatus(m_reply))) {
        QTimer::singleShot(ReplyLimits::errorBodyTime(), m_reply, [this] { cutErrorBody(); });
    }
}

void FileDownloader::cutErrorBody() {
    m_errorBodyCut = true;
    // Once the whole error body is in, Qt's network thread has finished the answer and already
    // sent its own end, with the answer's error: an abort now would end the reply twice.
    const QVariant length =
        m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
    if (length.isValid() && m_skipped + m_reply->bytesAvailable() >= length.toLongLong()) return;
    stopReply();
}

void FileDownloader::stopReply() {
    // Qt warns on stderr when a reply it has already ended in error is ended again.
    if (m_reply && !m_reply->isFinished() && m_reply->error() == QNetworkReply::NoError)
        m_reply->abort();
}

bool FileDownloader::decideStart() {
    m_startDecided = true;
    m_expected = announcedLength(m_reply);
    const qint64 offered = m_resume.offered();
    if (offered == 0) return acceptsAnnouncedSize();
    switch (m_resume.judge(ReplyStatus::httpStatus(m_reply), m_reply->rawHeader("Content-Range"))) {
    case RangeResume::Start::Continue:
        m_written = offered;
        m_expected = m_resume.totalSize();
        if (m_hash) m_hash->addFilePrefix(m_part->path(), offered);
        scheduleReport();
        return acceptsAnnouncedSize();
    case RangeResume::Start::Whole:
        // The whole body after all: it replaces the kept bytes.
        try {
            m_part->restart();
        } catch (const PlatformError&) {
            failWith(std::current_exception());
            return false;
        }
        m_resume.dropOffer();
        return acceptsAnnouncedSize();
    case RangeResume::Start::Again:
        break;
    }
    m_startAgain = true;
    m_reply->abort();
    return false;
}

bool FileDownloader::acceptsAnnouncedSize() {
    // Only the body of a success becomes the file; a compressed length says little about it.
    const std::optional<int> status = ReplyStatus::httpStatus(m_reply);
    if (m_expected < 0 || ReplyStatus::isError(status) || isEncoded(m_reply)) return true;
    // The whole file's size, also after a 206 for the rest; only the rest must still fit.
    if (!staysWithinLimit(m_expected)) return false;
    if (m_expected - m_written > m_part->freeSpace()) {
        failWith(std::make_exception_ptr(
            PlatformError::fromFileSystem(std::make_error_code(std::errc::no_space_on_device),
                                          m_destination, PlatformError::FileAction::Write)));
        return false;
    }
    return true;
}

bool FileDownloader::staysWithinLimit(qint64 bytes) {
    const auto& limit = m_expectation.limit;
    if (!limit || bytes <= limit->maxBytes) return true;
    failWith(std::make_exception_ptr(limit->tooLarge(bytes)));
    return false;
}

void FileDownloader::failWith(std::exception_ptr failure) {
    m_failure = std::move(failure);
    stopReply();
}

void FileDownloader::drain() {
    if (!m_reply || !m_part || m_failure || m_startAgain || m_redirecting || m_errorBodyCut) return;
    if (!m_reply->isOpen()) return; // aborted: nothing left to read
    if (!m_startDecided && !decideStart()) return;
    const std::optional<int> status = ReplyStatus::httpStatus(m_reply);
    if (ReplyStatus::isError(status)) {
        // An error page never becomes the file: read past a little of it, only watching its
        // speed; its status is the answer.
        m_skipped += qMax<qint64>(0, m_reply->skip(m_reply->bytesAvailable()));
        m_lowSpeed->received(m_skipped);
        if (m_skipped >= ReplyLimits::errorBodyBytes && !ReplyStatus::isAuthentication(status))
            cutErrorBody();
        return;
    }
    if (!m_ring) {
        const RingSize size = RingSize::of(m_reply->request());
        m_ring = std::make_unique<BlockRing>(size.blocks, size.blockSize, [this] {
            // Called from the hash thread: the reader goes on in its own.
            QMetaObject::invokeMethod(this, &FileDownloader::drainFreedBlock, Qt::QueuedConnection);
        });
    }
    if (isEncoded(m_reply) && !m_decoder) {
        // Asked for the file as it is, the server compressed it all the same: it is unpacked
        // here, block by block, and its limit, size and digest hold for the unpacked bytes.
        if (!BodyDecoder::known(m_reply->rawHeader("Content-Encoding"))) {
            failWith(std::make_exception_ptr(undecodableFile(QStringLiteral("unknown"))));
            return;
        }
        m_decoder = std::make_unique<BodyDecoder>();
    }
    m_waitingForBlock = false;
    const qint64 before = m_written;
    while (m_reply->bytesAvailable() > 0 || (m_decoder && m_decoder->pending())) {
        if (!m_filling) {
            // A finished reply sends no further readyRead: what it still holds is read now.
            m_filling = m_reply->isFinished() ? m_ring->takeWaiting() : m_ring->take();
            if (!m_filling) {
                // Every block is still being hashed. The bytes wait in the reply, whose bounded
                // buffer stops reading from the socket, until a block comes back.
                m_waitingForBlock = true;
                break;
            }
        }
        const qsizetype filled = m_filling.size();
        char* const at = m_filling.data() + filled;
        const qint64 got = fill(at, m_filling.capacity() - filled);
        if (got < 0) return;
        if (got == 0) break;
        // A chunk that would take the file past its limit is not written at all.
        if (!staysWithinLimit(m_written + got)) return;
        if (!writeToPart(at, got)) return;
        m_filling.setSize(filled + got);
        // Each read fills the block a little more; only a full block wakes the hash thread, so
        // it sees a few large pieces instead of many small ones.
        if (m_filling.size() == m_filling.capacity()) handOnFilling();
    }
    m_lowSpeed->received(m_written - m_resume.offered());
    if (m_written != before) scheduleReport();
}

qint64 FileDownloader::fill(char* out, qint64 room) {
    if (!m_decoder) return m_reply->read(out, room);
    for (;;) {
        const qint64 got = m_decoder->take(out, room);
        if (got < 0) {
            failWith(std::make_exception_ptr(undecodableFile(QStringLiteral("damaged"))));
            return -1;
        }
        if (got > 0 || m_reply->bytesAvailable() <= 0) return got;
        m_decoder->feed(m_reply->read(qMin<qint64>(m_reply->bytesAvailable(), 64 * 1024)));
    }
}

void FileDownloader::handOnFilling() {
    BlockRing::Block block = std::move(m_filling);
    if (m_hash) m_hash->add(std::move(block));
}

void FileDownloader::drainFreedBlock() {
    if (std::exchange(m_waitingForBlock, false)) drain();
}

bool FileDownloader::writeToPart(const char* data, qint64 size) {
    try {
        m_part->write(data, size);
    } catch (const PlatformError&) {
        failWith(std::current_exception());
        return false;
    }
    m_written += size;
    return true;
}

void FileDownloader::scheduleReport() {
    if (!m_onProgress || m_reportPending) return;
    m_reportPending = true;
    QMetaObject::invokeMethod(this, &FileDownloader::report, Qt::QueuedConnection);
}

void FileDownloader::report() {
    if (!m_reportPending) return;
    m_reportPending = false;
    m_onProgress(m_written, m_expected);
}

void FileDownloader::finishOrThrow(const QNetworkRequest& request) {
    if (m_failure) std::rethrow_exception(m_failure);
    if (m_cancelled) throw PlatformError::cancelled();
    const std::optional<int> status = ReplyStatus::httpStatus(m_reply);
    // An error answer's status is the outcome, however its body ended.
    if (ReplyStatus::isError(status)) {
        throw AppError(QStringLiteral("The server answered with error %1.").arg(*status),
                       request.url().toString(QUrl::FullyEncoded));
    }
    if (m_lowSpeed && m_lowSpeed->timedOut())
        throw PlatformError::fromNetwork(QNetworkReply::TimeoutError, QString(), true);
    if (const auto failure = ReplyStatus::transportFailure(m_reply)) throw *failure;
    if (m_decoder && !m_decoder->ended()) throw undecodableFile(QStringLiteral("cut short"));
    if (status && m_expected >= 0 && m_written != m_expected && !isEncoded(m_reply)) {
        throw PlatformError::fromNetwork(
            QNetworkReply::RemoteHostClosedError,
            QStringLiteral("the body ended after %1 of %2 bytes").arg(m_written).arg(m_expected));
    }
    // Every byte is in: only now is the digest complete.
    const std::optional<QString> digest = m_hash ? m_hash->result() : QString();
    if (!digest)
        throw PlatformError::fromFileSystem(std::make_error_code(std::errc::io_error),
                                            m_destination, PlatformError::FileAction::Read);
    // The file is whole and on its volume: checked now, it never reaches the destination
    // unless it is what the caller expects.
    m_part->close();
    try {
        m_expectation.verify(m_part->path(), m_written, *digest);
    } catch (...) {
        m_failure = std::current_exception(); // a refused file is not kept for resuming
        throw;
    }
    m_part->commit();
    m_sha256 = *digest;
}

void FileDownloader::keepIfWorthIt() {
    if (!m_part || !m_reply || m_cancelled || m_failure) return;
    if (!ReplyStatus::isSuccess(ReplyStatus::httpStatus(m_reply))) return;
    const bool brokeOff = (m_lowSpeed && m_lowSpeed->timedOut()) ||
                          ReplyStatus::transportFailure(m_reply) ||
                          (m_expected >= 0 && m_written < m_expected);
    if (!brokeOff) return;
    RangeResume::Broken broken{
        m_written, m_expected, isEncoded(m_reply),
        RangeResume::validatorOf(m_reply->rawHeader("ETag"), m_reply->rawHeader("Last-Modified"))};
    if (!m_resume.worthKeeping(broken)) return;
    // Only a download that broke off needs its checksum: read back now from the part file, which
    // the page cache still holds, instead of computed over every byte on the way.
    const std::optional<quint32> crc = m_part->crc32Of(m_written);
    if (!crc) return;
    broken.crc32 = *crc;
    m_kept = m_resume.keep(*m_part, broken);
}

#include "moc_FileDownloader.cpp"
