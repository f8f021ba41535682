#pragma once

#include <QByteArray>
#include <QString>

// An advisory lock that the kernel keeps on an open file for as long as the holder has it open
// (flock), so a holder that dies, however it dies, leaves nothing stale behind: whatever the
// file holds is information for those who find it locked, never the lock itself. The descriptor
// is close-on-exec, so the programs this process starts never inherit the lock.
class FileLock {
public:
    enum class State { Taken, HeldElsewhere, Failed };

    // Opens (creating, readable by its owner only) and locks `path` without waiting. Another
    // process, or another FileLock of this process, holding it gives HeldElsewhere.
    static FileLock tryTake(const QString& path);
    // What the file says about its holder; empty when it says nothing or cannot be read.
    static QByteArray readInfo(const QString& path);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Empties the file and lets go of it.
    ~FileLock();

    State state() const { return m_state; }
    explicit operator bool() const { return m_state == State::Taken; }
    // The errno of a Failed take.
    int error() const { return m_error; }

    // Replaces what the file says about its holder; only with the lock taken.
    bool writeInfo(const QByteArray& info);

private:
    FileLock(State state, int fd, int error) : m_state(state), m_fd(fd), m_error(error) {}
    void release();

    State m_state;
    int m_fd = -1;
    int m_error = 0;
};
