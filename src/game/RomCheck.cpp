/*
 * Judges the size first and the first four bytes second, so a file of the wrong size is refused
 * without being opened. Strict mode accepts one header and a narrow size range; lenient mode
 * accepts three headers and 1,000,000 to 128,000,000 bytes, with both ends included. A poor size
 * or header throws AppError, while a failed stat or open throws PlatformError.
 */
#include "game/RomCheck.h"

#include "errors/AppError.h"
#include "platform/PlatformError.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RomCheck {

namespace {

constexpr qint64 strictMin = 10'000'000, strictMax = strictLargestSize;
constexpr qint64 lenientMin = 1'000'000, lenientMax = 128'000'000;

// The same four bytes in three orders: as they are, swapped within each pair, and fully reversed.
const QByteArray z64Header = QByteArray::fromHex("80371240");
const QByteArray v64Header = QByteArray::fromHex("37804012");
const QByteArray n64Header = QByteArray::fromHex("40123780");

[[noreturn]] void throwRead(int err, const QString& file) {
    throw PlatformError::fromFileSystem(std::error_code(err, std::generic_category()), file,
                                        PlatformError::FileAction::Read);
}

// Size of the item at `file`; only regular files report one.
qint64 sizeOf(const QString& file) {
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0) throwRead(errno, file);
    // The 0 for a folder or device lies below both minimums, so validate() refuses it as a wrong
    // size. A link is followed and measured by its target.
    return S_ISREG(info.st_mode) ? qint64(info.st_size) : 0;
}

// The first four bytes (fewer when the file is shorter); the descriptor is always closed.
QByteArray firstBytes(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throwRead(errno, file);
    char buffer[4];
    qsizetype got = 0;
    // One read may return fewer bytes than asked, so it repeats until four are in; an interrupted
    // read is tried again.
    while (got < qsizetype(sizeof buffer)) {
        const ssize_t n = ::read(fd, buffer + got, sizeof buffer - got);
        if (n > 0) {
            got += n;
        } else if (n == 0 || errno != EINTR) {
            break; // end of file, or a read error: the comparison below fails either way
        }
    }
    ::close(fd);
    return QByteArray(buffer, got);
}

} // namespace

AppError wrongSize(qint64 bytes) {
    // Whole thousands, rounded down: 9,999,999 bytes is shown as 9999 KB.
    return AppError(
        QStringLiteral("That file is not the right size for a Nintendo 64 game (%1 KB).")
            .arg(bytes / 1000));
}

void validate(const QString& file, bool strict) {
    const qint64 size = sizeOf(file);
    const qint64 low = strict ? strictMin : lenientMin;
    const qint64 high = strict ? strictMax : lenientMax;
    if (size < low || size > high) throw wrongSize(size);

    const QByteArray head = firstBytes(file);
    if (strict) {
        if (head != z64Header)
            throw AppError(QStringLiteral(
                "The file does not look like a .z64 Nintendo 64 game (wrong header)."));
        return;
    }
    if (head != z64Header && head != v64Header && head != n64Header)
        throw AppError(
            QStringLiteral("That file does not look like a Nintendo 64 ROM (.z64 / .v64 / .n64)."));
}

} // namespace RomCheck
