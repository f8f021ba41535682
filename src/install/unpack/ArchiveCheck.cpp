/*
 * Walks an archive's entry headers through a libarchive loaded at run time and keeps two totals:
 * the bytes the entries declare, held against the limit, and the block-rounded space they would
 * take, held against the destination volume's free space. It writes nothing, so check() has to run
 * before the unpacker starts, as unzip() does. A refusal is an AppError with the reason in its
 * details.
 */
#include "install/unpack/ArchiveCheck.h"

#include "errors/AppError.h"
#include "errors/FriendlyError.h"
#include "install/InstallTexts.h"
#include "platform/LazyLibrary.h"

#include <QFile>
#include <QStorageInfo>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace ArchiveCheck {

namespace {

// Every entry takes at least one block of the file system, whatever it declares.
constexpr qint64 kBlock = 4096;

// libarchive, opened on the first check: only an install reads an archive.
struct Libarchive {
    decltype(&archive_read_new) readNew;
    decltype(&archive_read_free) readFree;
    decltype(&archive_read_support_format_zip_seekable) supportZipSeekable;
    decltype(&archive_read_open_filename) openFilename;
    decltype(&archive_read_next_header) nextHeader;
    decltype(&archive_error_string) errorString;
    decltype(&archive_entry_size_is_set) entrySizeIsSet;
    decltype(&archive_entry_size) entrySize;
    decltype(&archive_entry_filetype) entryFiletype;
};

// Loaded once for every thread; a library that cannot be loaded is tried again next time.
const Libarchive& libarchive() {
    // An exception leaves the static uninitialized, so the next call runs this lambda again; after
    // a success the same table serves every later call.
    static const Libarchive loaded = [] {
        try {
            const LazyLibrary library(CARTWHEEL_LIBARCHIVE_SONAME);
            return Libarchive{
                CARTWHEEL_LAZY_FUNCTION(library, archive_read_new),
                CARTWHEEL_LAZY_FUNCTION(library, archive_read_free),
                CARTWHEEL_LAZY_FUNCTION(library, archive_read_support_format_zip_seekable),
                CARTWHEEL_LAZY_FUNCTION(library, archive_read_open_filename),
                CARTWHEEL_LAZY_FUNCTION(library, archive_read_next_header),
                CARTWHEEL_LAZY_FUNCTION(library, archive_error_string),
                CARTWHEEL_LAZY_FUNCTION(library, archive_entry_size_is_set),
                CARTWHEEL_LAZY_FUNCTION(library, archive_entry_size),
                CARTWHEEL_LAZY_FUNCTION(library, archive_entry_filetype),
            };
        } catch (const LazyLibrary::Missing& missing) {
            throw AppError(InstallTexts::unpackLibraryMissing.here(),
                           QString::fromUtf8(missing.what()));
        }
    }();
    return loaded;
}

struct ReaderFree {
    void operator()(archive* reader) const { libarchive().readFree(reader); }
};

[[noreturn]] void refuse(const QString& reason) {
    throw AppError(damagedMessage, reason);
}

QString libarchiveReason(archive* reader) {
    const char* text = libarchive().errorString(reader);
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

// Rounds up to whole blocks: 1 gives 4096, 4096 stays 4096, 4097 gives 8192. Zero would round to
// 0, so the last term adds the one block an empty entry is charged.
qint64 blocksFor(qint64 bytes) {
    return (bytes + kBlock - 1) / kBlock * kBlock + (bytes == 0 ? kBlock : 0);
}

} // namespace

qint64 unpackLimit() {
    bool ok = false;
    const qint64 wanted = qEnvironmentVariable("CARTWHEEL_UNPACK_LIMIT").toLongLong(&ok);
    // An unset or non-numeric variable leaves ok false, and zero, negative or larger values are
    // ignored too, so the variable can lower the limit but not raise it.
    return ok && wanted > 0 && wanted < kDefaultLimit ? wanted : kDefaultLimit;
}

void check(const QString& archivePath, const QString& destination, qint64 limit) {
    const Libarchive& lib = libarchive();
    // Owned here so that the throws below free the reader as well; refuse() gets its text as a
    // QString copied before that happens.
    const std::unique_ptr<archive, ReaderFree> reader(lib.readNew());
    // The seekable reader walks the central directory, which is what an unpacker trusts.
    lib.supportZipSeekable(reader.get());
    if (lib.openFilename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) !=
        ARCHIVE_OK)
        refuse(QStringLiteral("cannot read the archive's directory: ") +
               libarchiveReason(reader.get()));

    qint64 declared = 0;
    qint64 need = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int r = lib.nextHeader(reader.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        // Libarchive's warning code is negative too, so an entry read with a mere warning also
        // refuses the archive.
        if (r < ARCHIVE_OK)
            refuse(QStringLiteral("cannot read the archive's directory: ") +
                   libarchiveReason(reader.get()));
        const bool sized = lib.entrySizeIsSet(entry);
        // Entries that are not regular files, such as folders, may leave the size unset; they
        // count as 0 bytes but still one block.
        if (!sized && lib.entryFiletype(entry) == AE_IFREG)
            refuse(QStringLiteral("a file in the archive declares no size"));
        const qint64 size = sized ? lib.entrySize(entry) : 0;
        // Subtracting from the limit avoids the overflow that declared + size could reach. With a
        // limit of 100 and 90 declared, 10 more passes and 11 is refused.
        if (size < 0 || size > limit - declared)
            refuse(QStringLiteral("the archive's entries declare more than the %1 bytes allowed")
                       .arg(limit));
        declared += size;
        need += blocksFor(size);
    }

    const QStorageInfo volume(destination);
    // For an invalid volume the space test is skipped; a need equal to the free bytes passes.
    if (volume.isValid() && need > volume.bytesAvailable())
        throw AppError(FriendlyError::diskFullMessage,
                       QStringLiteral("unpacking needs %1 bytes and the volume has %2 bytes free")
                           .arg(need)
                           .arg(volume.bytesAvailable()));
}

} // namespace ArchiveCheck
