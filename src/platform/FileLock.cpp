/*
 * Takes an flock without waiting and keeps the descriptor that carries it: m_fd is non-negative
 * only while the lock is held. Moving hands the descriptor over, and release empties the file
 * before closing it, while others are still locked out. readInfo takes no lock, so it may meet a
 * note that is empty or half written.
 */
#include "platform/FileLock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

// A holder's note is a few short lines; anything longer is not one.
constexpr qsizetype kLongestInfo = 4096;

int openRetrying(const QByteArray& path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

FileLock FileLock::tryTake(const QString& path) {
    // Opened without O_TRUNC, because the file may hold the note of whoever has the lock now.
    const int fd = openRetrying(QFile::encodeName(path), O_RDWR | O_CREAT, 0600);
    if (fd < 0) return {State::Failed, -1, errno};
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return {State::Taken, fd, 0};
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return {State::HeldElsewhere, -1, 0};
    return {State::Failed, -1, error};
}

QByteArray FileLock::readInfo(const QString& path) {
    const int fd = openRetrying(QFile::encodeName(path), O_RDONLY);
    if (fd < 0) return {};
    QByteArray info(kLongestInfo, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < info.size()) {
        const ssize_t got = ::read(fd, info.data() + filled, size_t(info.size() - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += got;
    }
    ::close(fd);
    // The bytes past `filled` were never initialized and must not reach the caller.
    info.truncate(filled);
    return info;
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_state(other.m_state), m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error) {
    // Otherwise the emptied object would still convert to true without holding a lock.
    other.m_state = State::Failed;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is let go first; overwriting m_fd would leave its descriptor open
        // and the lock taken.
        release();
        m_state = std::exchange(other.m_state, State::Failed);
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
    }
    return *this;
}

FileLock::~FileLock() {
    release();
}

void FileLock::release() {
    if (m_fd < 0) return;
    // The note would name a holder that is gone; the lock itself ends with the descriptor.
    (void)::ftruncate(m_fd, 0);
    ::close(m_fd);
    m_fd = -1;
}

bool FileLock::writeInfo(const QByteArray& info) {
    if (m_fd < 0) return false;
    // Emptied first, so a shorter note leaves no tail of a longer one.
    if (::ftruncate(m_fd, 0) != 0) return false;
    qsizetype written = 0;
    while (written < info.size()) {
        // The explicit offset makes each call start at the beginning of the file, wherever an
        // earlier one ended.
        const ssize_t put =
            ::pwrite(m_fd, info.constData() + written, size_t(info.size() - written), written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        written += put;
    }
    return true;
}
