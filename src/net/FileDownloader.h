#pragma once

#include "errors/AppError.h"
#include "errors/Cancellation.h"
#include "net/BlockRing.h"
#include "net/FileExpectation.h"
#include "net/Progress.h"
#include "net/RangeResume.h"
#include "net/TransferTuning.h"
#include "net/WireManager.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

class BackgroundHash;
class BodyDecoder;
class PartFile;
class PlatformError;
class QNetworkReply;
class ReplyWatch;

// Downloads one file straight to disk: the body streams into a temporary file beside the
// destination, which replaces the destination only after a 2xx answer and once the file is what
// the caller expects. One object, one download.
class FileDownloader : public QObject {
    Q_OBJECT
public:
    FileDownloader(QString destination, ProgressCallback onProgress, QObject* parent = nullptr);
    ~FileDownloader() override;

    using KeptPart = ::KeptPart;
    // Resuming a broken download: off unless set before download(); see RangeResume.
    using Resume = RangeResume::Settings;
    void setResume(Resume resume) { m_resume = RangeResume(std::move(resume)); }
    // After a failed download(): what was kept at `Resume::keepPath`, if anything.
    std::optional<KeptPart> kept() const { return m_kept; }

    // Returns the destination once the file is in place. Throws AppError for a non-2xx status
    // ("The server answered with error {code}.", details = the address) and PlatformError for
    // transport and file failures (-999 on cancel, out of space when the announced length does
    // not fit on the destination's volume, -1001 on the request's inactivity time-out
    // or when the body arrives slower than the tuning's LowSpeedLimit). Progress reports are merged
    // to at most one per turn of the event loop; the last one always comes before the end. A file
    // the expectation refuses fails with the error of the failed check. The object must outlive the
    // returned task.
    QCoro::Task<QString> download(QNetworkRequest request, CancelHandle cancel);

    // What the file must be: the download stops past its size limit, and a complete file that
    // fails a check is refused before it takes the destination's place, with the check's error.
    // A refused file is never kept for resuming. The file is hashed only when it asks for that.
    void setExpectation(FileExpectation expectation) { m_expectation = std::move(expectation); }
    // Other figures than a player's download runs with; before download().
    void setTuning(TransferTuning tuning) { m_tuning = tuning; }

    // Lower-case hex SHA-256 of the whole file (a continued start included), after success when
    // the expectation wants it; empty otherwise.
    QString sha256() const { return m_sha256; }

private:
    QCoro::Task<void> transfer(QNetworkRequest request, CancelHandle cancel);
    void drain();
    void drainFreedBlock();
    // The block being filled goes to the hash thread (its bytes are on the disk already).
    void handOnFilling();
    qint64 fill(char* out, qint64 room);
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
    RangeResume m_resume;
    FileExpectation m_expectation;
    TransferTuning m_tuning;
    std::optional<KeptPart> m_kept;

    // Its own manager: nothing (cookies, connections) is shared with other requests.
    WireManager m_manager;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<ReplyWatch> m_watch; // the current reply's
    std::unique_ptr<PartFile> m_part;
    // Before the hash, which holds blocks of it until it stops.
    std::unique_ptr<BlockRing> m_ring;
    std::unique_ptr<BackgroundHash> m_hash;
    BlockRing::Block m_filling; // filled by reads until full, then hashed; goes before the ring
    std::unique_ptr<BodyDecoder> m_decoder; // a compressed answer, sent despite our ask
    qint64 m_written = 0;
    qint64 m_expected = -1;
    qint64 m_skipped = 0; // body bytes of an error answer, read past
    bool m_startDecided = false;
    bool m_startAgain = false; // the answer did not continue the kept bytes: ask for all
    bool m_reportPending = false;
    bool m_waitingForBlock = false; // drain() stopped with bytes left: no block was free
    bool m_started = false;
    bool m_cancelled = false;
    // A failure of ours (writing, a size past the limit) that ended the transfer.
    std::exception_ptr m_failure;
};
