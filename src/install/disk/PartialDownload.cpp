/*
 * Decides whether the start of an earlier download can be continued. prepare runs before the
 * transfer: it checks the JSON record against the address, the size, the file's stamp and its
 * CRC-32, then deletes the record and hands over the kept part if it passed. settle runs once the
 * transfer has stopped writing, and either saves a new record or deletes the folder. In between
 * there is no record, so bytes left by a killed process do not pass the next check.
 */
#include "install/disk/PartialDownload.h"

#include "install/Paths.h"
#include "platform/StatTimes.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace PartialDownload {

namespace {

// Fewer bytes than this are not worth asking a server to skip.
constexpr qint64 kMinimumKept = 1024 * 1024;
constexpr qint64 kReadBlock = 1024 * 1024;

QString folder() {
    return Paths::inSupport(Paths::partialDownloadsName);
}
QString dataPath() {
    return folder() + QStringLiteral("/emulator.part");
}
QString recordPath() {
    return folder() + QStringLiteral("/emulator.json");
}

// Which file the kept bytes are in and when it last changed: another file put in its place,
// or the same one written to, no longer matches.
struct FileStamp {
    QString identity; // "{device}:{inode}"
    QString modified; // nanoseconds since the epoch
    qint64 size = -1;

    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(int fd) {
    struct stat info {};
    // Only a regular file gets a stamp; a folder or device at that path counts as no file.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const qint64 nanoseconds = StatTimes::modifiedNanoseconds(info);
    return FileStamp{QStringLiteral("%1:%2").arg(quint64(info.st_dev)).arg(quint64(info.st_ino)),
                     QString::number(nanoseconds), qint64(info.st_size)};
}

std::optional<FileStamp> stampOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const auto stamp = stampOf(fd);
    ::close(fd);
    return stamp;
}

// CRC-32 of the first `bytes` bytes of the open file; none when it holds fewer.
std::optional<quint32> crcOfPrefix(int fd, qint64 bytes) {
    QByteArray block(kReadBlock, Qt::Uninitialized);
    uLong crc = crc32_z(0, nullptr, 0);
    while (bytes > 0) {
        const ssize_t got = ::read(fd, block.data(), size_t(qMin(bytes, kReadBlock)));
        if (got < 0 && errno == EINTR) continue;
        // The file ended before the count was reached, or the read failed: no checksum. For 2.5
        // MiB, full reads take 1, 1 and 0.5 MiB.
        if (got <= 0) return std::nullopt;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(block.constData()), size_t(got));
        bytes -= got;
    }
    return quint32(crc);
}

// The kept bytes, if the record describes this download and they are still exactly what was
// received: same file, untouched since, and their checksum matches.
std::optional<FileDownloader::KeptPart> readRecord(const QUrl& address, qint64 size) {
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // A record that does not parse gives an empty object; its missing fields become -1 or empty
    // text and fail the checks below.
    const QJsonObject record = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    const qint64 bytes = record.value(u"bytes").toInteger(-1);
    const QByteArray validator = record.value(u"validator").toString().toLatin1();
    const qint64 crc = record.value(u"crc32").toInteger(-1);
    const FileStamp recorded{record.value(u"file").toString(), record.value(u"modified").toString(),
                             bytes};
    // At least one byte must be held and at least one still be missing: of a 100-byte file, 1 to
    // 99 kept bytes qualify, 100 do not. The CRC must fit in 32 bits, or the cast further down
    // would fold it onto another value.
    if (record.value(u"address").toString() != address.toString(QUrl::FullyEncoded) ||
        record.value(u"size").toInteger(-1) != size || bytes < 1 || bytes >= size ||
        validator.isEmpty() || crc < 0 || crc > 0xFFFFFFFF)
        return std::nullopt;

    const int fd =
        ::open(QFile::encodeName(dataPath()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // Stamp and checksum come from one descriptor, so both describe the same file even if the name
    // is replaced meanwhile.
    const std::optional<FileStamp> now = stampOf(fd);
    // The bytes are read through only when the stamp matches. Otherwise actual stays empty, and an
    // empty optional equals no checksum.
    const std::optional<quint32> actual =
        now == recorded ? crcOfPrefix(fd, bytes) : std::optional<quint32>();
    ::close(fd);
    if (actual != quint32(crc)) return std::nullopt;
    return FileDownloader::KeptPart{bytes, validator, quint32(crc)};
}

} // namespace

FileDownloader::Resume prepare(const QUrl& address, qint64 size) {
    if (size < 1) return {};
    std::optional<FileDownloader::KeptPart> kept = readRecord(address, size);
    QFile::remove(recordPath());
    if (!kept) QFile::remove(dataPath());
    if (!QDir().mkpath(folder())) return {};
    return FileDownloader::Resume{size, kMinimumKept, dataPath(), kept};
}

void settle(const QUrl& address, qint64 size, const std::optional<FileDownloader::KeptPart>& kept) {
    const std::optional<FileStamp> stamp = kept ? stampOf(dataPath()) : std::nullopt;
    // A file longer or shorter than the reported count would fail the next try's stamp check, so
    // it gets no record.
    if (kept && stamp && stamp->size == kept->bytes) {
        const QJsonObject record{{u"address"_qs, address.toString(QUrl::FullyEncoded)},
                                 {u"size"_qs, size},
                                 {u"validator"_qs, QString::fromLatin1(kept->validator)},
                                 {u"bytes"_qs, kept->bytes},
                                 {u"crc32"_qs, qint64(kept->crc32)},
                                 {u"file"_qs, stamp->identity},
                                 {u"modified"_qs, stamp->modified}};
        QSaveFile file(recordPath());
        if (file.open(QIODevice::WriteOnly) &&
            file.write(QJsonDocument(record).toJson(QJsonDocument::Compact)) > 0 && file.commit())
            return;
    }
    // Reached when nothing was kept, the size differs or the record could not be saved. Without a
    // record the bytes cannot be continued.
    QDir(folder()).removeRecursively();
}

} // namespace PartialDownload
