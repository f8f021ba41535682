/*
 * Chooses between two ways of pinning by the effective user id, and keeps the descriptor open so
 * that the destructor undoes the change on the same inode.
 */
#include "Pinned.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What chattr does, on an open descriptor.
bool setImmutable(int fd, bool on) {
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return false;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    return ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
}

} // namespace

Pinned::Pinned(QString path) : m_path(std::move(path)) {
    if (::geteuid() == 0) {
        // O_NOFOLLOW makes a symlink fail to open, so holds() stays false; O_NONBLOCK keeps a FIFO
        // from blocking here.
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        m_immutable = m_fd >= 0 && setImmutable(m_fd, true);
        m_holds = m_immutable;
        return;
    }
    m_fd = ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(),
                  O_RDONLY | O_DIRECTORY);
    // Changed bits alone prove nothing, so access() must also report that writing is refused.
    m_holds = m_fd >= 0 && ::fchmod(m_fd, 0555) == 0 &&
              ::access(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), W_OK) != 0;
}

Pinned::~Pinned() {
    if (m_fd < 0) return;
    if (m_immutable)
        setImmutable(m_fd, false);
    else if (::geteuid() != 0)
        ::fchmod(m_fd, 0755);
    ::close(m_fd);
}
