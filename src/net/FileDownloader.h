#pragma once

#include "errors/AppError.h"
#include "errors/Cancellation.h"
#include "net/Progress.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class BackgroundHash;
class BlockRing;
class LowSpeedWatch;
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

    // The start of a body that a broken download left behind, in the file `Resume::keepPath`.
    struct KeptPart {
        qint64 bytes = 0;
        QByteArray validator; // the ETag or Last-Modified of the answer that sent them
        quint32 crc32 = 0;    // zlib's CRC-32 of the bytes, to tell a damaged part later
    };
    // Resuming is off unless set before download(): a broken transfer (a network failure or a
    // time-out, not a cancel, a status or a file error) that brought at least `minimumKept`
    // bytes of a body of `totalSize` keeps them at `keepPath`; with `from`, the bytes kept
    // there earlier are asked for no more (Range with If-Range), and only a 206 answer for
    // exactly the rest continues them. Any other answer starts from zero. The caller checks
    // the kept bytes against `from` before offering them.
    struct Resume {
        qint64 totalSize = 0;
        qint64 minimumKept = 0;
        QString keepPath;
        std::optional<KeptPart> from;
    };
    void setResume(Resume resume) { m_resume = std::move(resume); }
    // After a failed download(): what was kept at `Resume::keepPath`, if anything.
    std::optional<KeptPart> kept() const { return m_kept; }

    // Returns the destination once the file is in place. Throws AppError for a non-2xx status
    // ("The server answered with error {code}.", details = the address) and PlatformError for
    // transport and file failures (-999 on cancel, out of space when the announced length does
    // not fit on the destination's volume, -1001 on the request's inactivity time-out
    // or when the body arrives slower than its LowSpeedLimit). Progress reports are merged to
    // at most one per turn of the event loop; the last one always comes before the end.
    // The object must outlive the returned task.
    QCoro::Task<QString> download(QNetworkRequest request, CancelHandle cancel);

    // The most bytes the whole file may have. The download stops the moment the body passes
    // it, and an answer whose announced length is already larger is refused before a byte is
    // written; either way it fails with `tooLarge(bytes received or announced)`.
    struct SizeLimit {
        qint64 maxBytes = 0;
        std::function<AppError(qint64 bytes)> tooLarge;
    };
    void setSizeLimit(SizeLimit limit) { m_sizeLimit = std::move(limit); }

    // Off: no digest is computed (for callers with nothing to compare it with). On by default.
    void setHashing(bool on) { m_hashing = on; }
    // Lower-case hex SHA-256 of the whole file (a continued start included); valid after
    // success.
    QString sha256() const { return m_sha256; }

private:
    QCoro::Task<void> transfer(QNetworkRequest request, CancelHandle cancel);
    void drain();
    void drainFreedBlock();
    bool writeToPart(const char* data, qint64 size);
    bool decideStart();
    bool acceptsAnnouncedSize();
    bool staysWithinLimit(qint64 bytes);
    void failWith(std::exception_ptr failure);
    void scheduleReport();
    void report();
    void finishOrThrow(const QNetworkRequest& request);
    void keepIfWorthIt();

    QString m_destination;
    ProgressCallback m_onProgress;
    QString m_sha256;
    Resume m_resume;
    std::optional<SizeLimit> m_sizeLimit;
    std::optional<KeptPart> m_kept;

    // Its own manager: nothing (cookies, connections) is shared with other requests.
    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<LowSpeedWatch> m_lowSpeed;
    std::unique_ptr<PartFile> m_part;
    // Before the hash, which holds blocks of it until it stops.
    std::unique_ptr<BlockRing> m_ring;
    std::unique_ptr<BackgroundHash> m_hash;
    qint64 m_written = 0;
    qint64 m_expected = -1;
    quint32 m_crc32 = 0;  // of the bytes written so far, kept part included
    qint64 m_skipped = 0; // body bytes of an error answer, read past
    qint64 m_offered = 0; // kept bytes this request asked the server to skip
    bool m_startDecided = false;
    bool m_startAgain = false; // the answer did not continue the kept bytes: ask for all
    bool m_reportPending = false;
    bool m_waitingForBlock = false; // drain() stopped with bytes left: no block was free
    bool m_hashing = true;
    bool m_started = false;
    bool m_cancelled = false;
    // A failure of ours (writing, a size past the limit) that ended the transfer.
    std::exception_ptr m_failure;
};
