/*
 * Decides whether a download continues kept bytes and whether a broken one leaves some behind.
 * open() may add the range headers and records the offer, judge() reads the answer against that
 * offer, and keep() stores what a later attempt can continue.
 */
#include "net/RangeResume.h"

#include "net/PartFile.h"
#include "net/ReplyStatus.h"
#include "platform/PlatformError.h"

void RangeResume::open(PartFile& part, QNetworkRequest& request) {
    m_offered = 0;
    const auto& from = m_settings.from;
    // The default totalSize of 0 fails this test, so an unconfigured object opens an empty part.
    if (from && from->bytes > 0 && from->bytes < m_settings.totalSize &&
        part.openContinuing(m_settings.keepPath, from->bytes)) {
        m_offered = from->bytes;
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_offered) + '-');
        // If-Range makes a server send the whole body when its file no longer matches the
        // validator.
        request.setRawHeader("If-Range", from->validator);
        return;
    }
    part.open();
}

RangeResume::Start RangeResume::judge(std::optional<int> status,
                                      const QByteArray& contentRange) const {
    const qint64 total = m_settings.totalSize;
    // With 400 bytes kept of 1000 the header must read "bytes 400-999/1000"; another start, end or
    // total would join bytes that do not fit.
    const QByteArray rest = "bytes " + QByteArray::number(m_offered) + '-' +
                            QByteArray::number(total - 1) + '/' + QByteArray::number(total);
    if (status == 206 && contentRange.trimmed() == rest) return Start::Continue;
    if (status != 206 && ReplyStatus::isSuccess(status)) return Start::Whole;
    return Start::Again;
}

std::optional<KeptPart> RangeResume::worthKeeping(const Broken& broken) const {
    const qint64 total = m_settings.totalSize;
    if (m_settings.keepPath.isEmpty() || total < 1) return std::nullopt;
    // The announced length must equal the expected total, or the bytes may belong to another file.
    if (broken.announced != total || broken.encoded) return std::nullopt;
    if (broken.written < m_settings.minimumKept || broken.written >= total) return std::nullopt;
    QByteArray validator = broken.validator;
    // A 206 may leave out the validator; the one the request named still holds.
    if (validator.isEmpty() && m_offered > 0 && m_settings.from)
        validator = m_settings.from->validator;
    if (validator.isEmpty()) return std::nullopt; // nothing to make sure a later answer continues
    return KeptPart{broken.written, validator, broken.crc32};
}

std::optional<KeptPart> RangeResume::keep(PartFile& part, const Broken& broken) const {
    std::optional<KeptPart> kept = worthKeeping(broken);
    if (!kept) return std::nullopt;
    try {
        part.keepAs(m_settings.keepPath);
    } catch (const PlatformError&) {
        // A failed move only loses the head start: the part stays uncommitted and its destructor
        // removes it.
        return std::nullopt;
    }
    return kept;
}

QByteArray RangeResume::validatorOf(const QByteArray& etag, const QByteArray& lastModified) {
    const QByteArray strong = etag.trimmed();
    // If-Range needs a strong validator, as a weak ETag ("W/...") does not promise identical
    // bytes.
    if (!strong.isEmpty() && !strong.startsWith("W/")) return strong;
    return lastModified.trimmed();
}
