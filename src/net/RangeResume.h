#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <optional>

class PartFile;

// The start of a body that a broken download left behind, in the file `keepPath`.
struct KeptPart {
    qint64 bytes = 0;
    QByteArray validator; // the ETag or Last-Modified of the answer that sent them
    quint32 crc32 = 0;    // zlib's CRC-32 of the bytes, to tell a damaged part later
};

// Continuing a broken download over HTTP ranges. Off unless configured: a broken transfer that
// brought at least `minimumKept` bytes of a body of `totalSize` keeps them at `keepPath`; with
// `from`, the bytes kept there earlier are asked for no more (Range with If-Range), and only a
// 206 answer for exactly the rest continues them. Any other answer starts from zero. The
// caller checks the kept bytes against `from` before offering them.
class RangeResume {
public:
    struct Settings {
        qint64 totalSize = 0;
        qint64 minimumKept = 0;
        QString keepPath;
        std::optional<KeptPart> from;
    };

    RangeResume() = default;
    explicit RangeResume(Settings settings) : m_settings(std::move(settings)) {}

    // Opens `part` on the kept bytes when they can be continued, and has `request` ask for the
    // rest only; otherwise opens it empty and leaves `request` as it is.
    void open(PartFile& part, QNetworkRequest& request);
    // Kept bytes the current request asked the server to skip; 0 when it asks for all.
    qint64 offered() const { return m_offered; }
    // From here on the kept bytes are not continued: the whole body is asked for or came.
    void dropOffer() { m_offered = 0; }
    // The CRC-32 of the bytes offered.
    quint32 offeredCrc32() const { return m_settings.from ? m_settings.from->crc32 : 0; }
    qint64 totalSize() const { return m_settings.totalSize; }

    enum class Start {
        Continue, // a 206 for exactly the rest: the body goes on after the kept bytes
        Whole,    // another success: the whole body, which replaces the kept bytes
        Again,    // anything else: this answer is dropped and the whole body asked for
    };
    // What the answer to a request that offered kept bytes means for them.
    Start judge(std::optional<int> status, const QByteArray& contentRange) const;

    // A transfer of a success answer that broke off (a network failure or a time-out).
    struct Broken {
        qint64 written = 0;    // bytes of the file on disk, kept ones included
        qint64 announced = -1; // the whole file's announced length; -1 when unknown
        bool encoded = false;  // the body came compressed, so lengths say little
        QByteArray validator;  // what the answer can be named by in If-Range
        quint32 crc32 = 0;
    };
    // What of `broken` deserves keeping, or none: resuming is off, too little or all of the
    // body came, or nothing would let a later answer be checked to continue it.
    std::optional<KeptPart> worthKeeping(const Broken& broken) const;
    // Moves `part` to `keepPath` when worthKeeping() says so; none when it did not.
    std::optional<KeptPart> keep(PartFile& part, const Broken& broken) const;

    // What If-Range can name: a strong ETag, else the modification date.
    static QByteArray validatorOf(const QByteArray& etag, const QByteArray& lastModified);

private:
    Settings m_settings;
    qint64 m_offered = 0;
};
