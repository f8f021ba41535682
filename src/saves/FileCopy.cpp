/*
 * Copies, flushes and compares files through POSIX calls, because a copy must be on the disk
 * before a caller renames it or deletes its source. Inside the copy loop errors travel as errno
 * values; the public copy and flush functions turn them into a PlatformError, while the comparison
 * answers false instead of throwing. The read and write helpers retry calls that a signal
 * interrupted.
 */
#include "saves/FileCopy.h"

#include "platform/PlatformError.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileCopy {

namespace {

constexpr size_t kChunk = 1 << 16;

[[noreturn]] void fail(int error, const QString& path, PlatformError::FileAction action) {
    throw PlatformError::fromFileSystem(std::error_code(error, std::generic_category()), path,
                                        action);
}

// An open descriptor that is closed on every way out.
struct Descriptor {
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor number twice, the second time perhaps after another
    // open had reused it.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

ssize_t readSome(int fd, char* buffer, size_t size) {
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool writeAll(int fd, const char* data, size_t size) {
    // A write may take less than asked: with 65536 bytes to go and 40000 taken, the next round
    // offers the remaining 25536.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Reads until `size` bytes are in or the file ends; -1 on a read error.
ssize_t readFull(int fd, char* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = readSome(fd, buffer + got, size - got);
        if (n < 0) return -1;
        if (n == 0) break;
        got += size_t(n);
    }
    return ssize_t(got);
}

int copyInto(int in, int out) {
    char buffer[kChunk];
    for (;;) {
        const ssize_t n = readSome(in, buffer, sizeof buffer);
        if (n < 0) return errno;
        if (n == 0) break;
        if (!writeAll(out, buffer, size_t(n))) return errno ? errno : EIO;
    }
    // Without the flush the data could still sit in the system's cache when the caller deletes the
    // original.
    if (::fsync(out) != 0) return errno;
    return 0;
}

} // namespace

void copySynced(const QString& from, const QString& to) {
    const Descriptor in(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) fail(errno, from, PlatformError::FileAction::Read);
    const QByteArray target = QFile::encodeName(to);
    // O_EXCL refuses an existing target, so the unlink below can only hit a file this call
    // created.
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) fail(errno, to, PlatformError::FileAction::Write);
    int error = copyInto(in.fd, out);
    // Closed by hand, not by a Descriptor, because close can report a late write error; an earlier
    // error takes precedence.
    if (::close(out) != 0 && !error) error = errno;
    if (error) {
        ::unlink(target.constData());
        fail(error, to, PlatformError::FileAction::Write);
    }
}

void syncFolder(const QString& folder) {
    const Descriptor dir(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) fail(errno, folder, PlatformError::FileAction::Write);
    // Flushing a file does not promise that its directory entry is on the disk, so the folder
    // needs its own flush.
    if (::fsync(dir.fd) != 0) fail(errno, folder, PlatformError::FileAction::Write);
}

bool sameContent(const QString& a, const QString& b) {
    const Descriptor first(::open(QFile::encodeName(a).constData(), O_RDONLY | O_CLOEXEC));
    const Descriptor second(::open(QFile::encodeName(b).constData(), O_RDONLY | O_CLOEXEC));
    if (first.fd < 0 || second.fd < 0) return false;
    struct stat one {
    }, two{};
    if (::fstat(first.fd, &one) != 0 || ::fstat(second.fd, &two) != 0) return false;
    if (one.st_size != two.st_size) return false;
    char left[kChunk], right[kChunk];
    for (;;) {
        // Full chunks are needed here: two short reads of different lengths would make equal files
        // look different.
        const ssize_t n = readFull(first.fd, left, sizeof left);
        const ssize_t m = readFull(second.fd, right, sizeof right);
        if (n < 0 || m < 0 || n != m) return false;
        if (n == 0) return true;
        if (memcmp(left, right, size_t(n)) != 0) return false;
    }
}

} // namespace FileCopy
