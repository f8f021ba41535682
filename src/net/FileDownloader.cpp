#include "net/FileDownloader.h"

#include "errors/AppError.h"
#include "net/BackgroundHash.h"
#include "net/BlockRing.h"
#include "net/BodyDecoder.h"
#include "net/PartFile.h"
#include "net/Redirect.h"
#include "net/ReplyStatus.h"
#include "net/ReplyWatch.h"
#include "platform/PlatformError.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QScopeGuard>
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
    if (m_expectation.wantsSha256()) m_hash = std::make_unique<BackgroundHash>();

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
    const qint64 maxBytes = m_expectation.limit ? m_expectation.limit->maxBytes : -1;
    for (int hops = 0;; ++hops) {
        if (cancel && cancel->isCancelled()) m_cancelled = true;
        if (m_cancelled) co_return;
        // Each hop is a reply of its own with every bound (see Redirect); one that comes
        // compressed all the same is unpacked in drain().
        ReplyWatch::bound(hop.request);
        m_reply = m_manager.get(hop.request);
        m_reply->setReadBufferSize(kReadBufferSize);
        m_watch = std::make_unique<ReplyWatch>(
            m_reply, ReplyWatch::Bounds{m_tuning.lowSpeed, maxBytes, nullptr}, cancel);
        connect(m_reply, &QNetworkReply::readyRead, this, &FileDownloader::drain);

        co_await qCoro(m_reply.data()).waitForFinished();
        m_cancelled = m_watch->cancelled();
        if (m_watch->ending() == ReplyWatch::Ending::Redirected && !m_failure) {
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
    m_watch->stop(ReplyWatch::Stop::ByTransport);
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
    if (m_watch->withinLimit(bytes)) return true;
    m_failure = std::make_exception_ptr(m_expectation.limit->tooLarge(bytes));
    return false;
}

void FileDownloader::failWith(std::exception_ptr failure) {
    m_failure = std::move(failure);
    m_watch->stop(ReplyWatch::Stop::ByTransport);
}

void FileDownloader::drain() {
    // A failure of ours, a fresh start and every other stop leave the rest of the body unread.
    if (!m_reply || !m_part || m_watch->stopping()) return;
    if (!m_reply->isOpen()) return; // aborted: nothing left to read
    if (!m_startDecided && !decideStart()) return;
    if (ReplyStatus::isError(ReplyStatus::httpStatus(m_reply))) {
        // An error page never becomes the file: read past a little of it, only watching its
        // speed; its status is the answer.
        const qint64 skipped = qMax<qint64>(0, m_reply->skip(m_reply->bytesAvailable()));
        m_skipped += skipped;
        m_watch->progressed(m_skipped);
        m_watch->took(skipped);
        return;
    }
    if (!m_ring) {
        const RingSize size = m_tuning.ring;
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
    m_watch->progressed(m_written - m_resume.offered());
    if (m_written != before) scheduleReport();
}

qint64 FileDownloader::fill(char* out, qint64 room) {
    if (!m_decoder) {
        const qint64 got = m_reply->read(out, room);
        if (got > 0) m_watch->took(got);
        return got;
    }
    for (;;) {
        const qint64 got = m_decoder->take(out, room);
        if (got < 0) {
            failWith(std::make_exception_ptr(undecodableFile(QStringLiteral("damaged"))));
            return -1;
        }
        if (got > 0 || m_reply->bytesAvailable() <= 0) return got;
        const QByteArray sent = m_reply->read(qMin<qint64>(m_reply->bytesAvailable(), 64 * 1024));
        m_watch->took(sent.size());
        m_decoder->feed(sent);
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
    if (m_watch->ending() == ReplyWatch::Ending::ErrorAnswer) {
        throw AppError(QStringLiteral("The server answered with error %1.").arg(*status),
                       request.url().toString(QUrl::FullyEncoded));
    }
    if (const auto failure = m_watch->failure()) throw *failure;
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
    if (!m_part || !m_reply || !m_watch || m_cancelled || m_failure) return;
    if (!ReplyStatus::isSuccess(ReplyStatus::httpStatus(m_reply))) return;
    using Ending = ReplyWatch::Ending;
    const Ending ending = m_watch->ending();
    const bool brokeOff = ending == Ending::TimedOut || ending == Ending::TransportFailure ||
                          (ending == Ending::Finished && m_expected >= 0 && m_written < m_expected);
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
