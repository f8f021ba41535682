#include "install/unpack/ArchiveCheck.h"

#include "errors/AppError.h"
#include "errors/FriendlyError.h"

#include <QFile>
#include <QStorageInfo>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace ArchiveCheck {

namespace {

// Every entry takes at least one block of the file system, whatever it declares.
constexpr qint64 kBlock = 4096;

struct ReaderFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

[[noreturn]] void refuse(const QString& reason) {
    throw AppError(damagedMessage, reason);
}

QString libarchiveReason(archive* reader) {
    const char* text = archive_error_string(reader);
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

qint64 blocksFor(qint64 bytes) {
    return (bytes + kBlock - 1) / kBlock * kBlock + (bytes == 0 ? kBlock : 0);
}

} // namespace

qint64 unpackLimit() {
    bool ok = false;
    const qint64 wanted = qEnvironmentVariable("CARTWHEEL_UNPACK_LIMIT").toLongLong(&ok);
    return ok && wanted > 0 && wanted < kDefaultLimit ? wanted : kDefaultLimit;
}

void check(const QString& archivePath, const QString& destination, qint64 limit) {
    const std::unique_ptr<archive, ReaderFree> reader(archive_read_new());
    // The seekable reader walks the central directory, which is what an unpacker trusts.
    archive_read_support_format_zip_seekable(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(),
                                   64 * 1024) != ARCHIVE_OK)
        refuse(QStringLiteral("cannot read the archive's directory: ") +
               libarchiveReason(reader.get()));

    qint64 declared = 0;
    qint64 need = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_OK)
            refuse(QStringLiteral("cannot read the archive's directory: ") +
                   libarchiveReason(reader.get()));
        const bool sized = archive_entry_size_is_set(entry);
        if (!sized && archive_entry_filetype(entry) == AE_IFREG)
            refuse(QStringLiteral("a file in the archive declares no size"));
        const qint64 size = sized ? archive_entry_size(entry) : 0;
        if (size < 0 || size > limit - declared)
            refuse(QStringLiteral("the archive's entries declare more than the %1 bytes allowed")
                       .arg(limit));
        declared += size;
        need += blocksFor(size);
    }

    const QStorageInfo volume(destination);
    if (volume.isValid() && need > volume.bytesAvailable())
        throw AppError(FriendlyError::diskFullMessage,
                       QStringLiteral("unpacking needs %1 bytes and the volume has %2 bytes free")
                           .arg(need)
                           .arg(volume.bytesAvailable()));
}

} // namespace ArchiveCheck
