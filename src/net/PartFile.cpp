/*
 * Writes a download to a uniquely named file beside its destination and moves it into place only
 * at the end. A successful open() or openContinuing() must come first, since write() and restart()
 * use the descriptor left in m_fd. commit() and keepAs() close the file, rename it and set
 * m_committed; without that flag the destructor deletes it.
 */
#include "net/PartFile.h"

#include "platform/PlatformError.h"

#include <QFile>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <memory>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>
#include <zlib.h>

namespace {
std::filesystem::path native(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}
} // namespace

// The random suffix keeps two downloads to one destination apart. m_path is built from
// m_destination, so that member must stay declared first.
PartFile::PartFile(QString destination)
    : m_destination(std::move(destination)),
      m_path(m_destination + QStringLiteral(".part-") +
             QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

PartFile::~PartFile() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_committed) ::unlink(QFile::encodeName(m_path).constData());
}

void PartFile::fail(int err) const {
    throw PlatformError::fromFileSystem(std::error_code(err, std::generic_category()),
                                        m_destination, PlatformError::FileAction::Write);
}

void PartFile::open() {
    // O_EXCL: never write through a file or link that is already there.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  0666);
    if (m_fd < 0) fail(errno);
}

bool PartFile::openContinuing(const QString& kept, qint64 bytes) {
    std::error_code ec;
    std::filesystem::rename(native(kept), native(m_path), ec);
    if (ec) return false;
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    // ftruncate cuts off whatever follows the first `bytes` bytes, and the seek puts the next
    // write right after them. A shorter file would be padded with zeros, so `kept` must hold at
    // least that many.
    if (m_fd >= 0 && ::ftruncate(m_fd, bytes) == 0 && ::lseek(m_fd, bytes, SEEK_SET) == bytes)
        return true;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    ::unlink(QFile::encodeName(m_path).constData());
    return false;
}

void PartFile::restart() {
    // Truncating leaves the write offset where it was; without the seek the next write would leave
    // a gap of zeros before it.
    if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) fail(errno);
}

void PartFile::keepAs(const QString& path) {
    close();
    std::error_code ec;
    std::filesystem::rename(native(m_path), native(path), ec);
    if (ec) {
        throw PlatformError::fromFileSystem(ec, path, PlatformError::FileAction::Write);
    }
    m_committed = true;
}

void PartFile::write(const char* data, qint64 size) {
    // One call may take only part: if 4 of 10 bytes go out, the loop continues with 6 from data +
    // 4.
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        data += written;
        size -= written;
    }
}

void PartFile::close() {
    if (m_fd < 0) return;
    const int result = ::close(m_fd);
    m_fd = -1;
    // Some file systems report a full disk only here.
    if (result != 0 && errno != EINTR) fail(errno);
}

void PartFile::commit() {
    close();
    std::error_code ec;
    // A destination that does not exist sets no error, so a first download passes.
    std::filesystem::remove(native(m_destination), ec);
    if (ec) {
        throw PlatformError::fromFileSystem(ec, m_destination, PlatformError::FileAction::Write);
    }
    std::filesystem::rename(native(m_path), native(m_destination), ec);
    if (ec) {
        throw PlatformError::fromFileSystem(ec, m_destination, PlatformError::FileAction::Write);
    }
    m_committed = true;
}

std::optional<quint32> PartFile::crc32Of(qint64 bytes) const {
    // A descriptor of its own, because m_fd is write-only and its offset must not move.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    constexpr qint64 block = 1024 * 1024;
    const std::unique_ptr<char[]> buffer(new char[block]);
    uLong crc = crc32_z(0, nullptr, 0);
    while (bytes > 0) {
        const ssize_t got = ::read(fd, buffer.get(), size_t(qMin(bytes, block)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(buffer.get()), size_t(got));
        bytes -= got;
    }
    ::close(fd);
    // Bytes still owed mean the file ended early or a read failed.
    if (bytes > 0) return std::nullopt;
    return quint32(crc);
}

qint64 PartFile::freeSpace() const {
    struct statvfs volume {};
    if (m_fd < 0 || ::fstatvfs(m_fd, &volume) != 0) return std::numeric_limits<qint64>::max();
    // Blocks open to unprivileged users times their size: 1000 blocks of 4096 bytes give 4096000.
    const unsigned long long bytes =
        static_cast<unsigned long long>(volume.f_bavail) * volume.f_frsize;
    return bytes > static_cast<unsigned long long>(std::numeric_limits<qint64>::max())
               ? std::numeric_limits<qint64>::max()
               : static_cast<qint64>(bytes);
}
