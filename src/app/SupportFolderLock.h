#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Held by every command that changes the support folder or the settings, so that one process
// (a window or a command) works on them at a time. The lock file lives outside the support
// folder; a lock left behind by a process that is gone is taken over.
class SupportFolderLock {
public:
    enum class State { Held, Busy, Unavailable };

    // Takes the lock for the current support folder, never waiting: when another process or
    // another command of this one holds it, the answer is Busy at once.
    static SupportFolderLock tryTake();
    // The lock file for the current support folder.
    static QString path();

    SupportFolderLock(SupportFolderLock&&) noexcept;
    SupportFolderLock& operator=(SupportFolderLock&&) noexcept;
    ~SupportFolderLock();

    State state() const { return m_state; }
    explicit operator bool() const { return m_state == State::Held; }
    // Busy: who holds the lock; Unavailable: why it could not be made.
    QString why() const { return m_why; }

private:
    SupportFolderLock(State state, QString why, std::unique_ptr<QLockFile> file = nullptr);

    State m_state;
    QString m_why;
    std::unique_ptr<QLockFile> m_file;
};
