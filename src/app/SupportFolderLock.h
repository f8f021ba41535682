#pragma once

#include "platform/FileLock.h"

#include <QString>
#include <optional>

// Held by every command that changes the support folder or the settings, so that one process
// (a window or a command) works on them at a time. The lock lives outside the support folder; it
// is the kernel's lock on the open file, so it ends with its holder however that ends, and the
// file's content only says who holds it and why.
//
// While an emulator that Cartwheel started runs, the support folder is not free either: the
// process that waits for it keeps the lock, and the emulator is also recorded beside the lock so
// that it is still seen once that process has quit.
class SupportFolderLock {
public:
    enum class State { Held, Busy, AresRunning, Unavailable };
    // What the holder does, as written into the lock file.
    enum class Hold {
        Look,   // a command that only reads puts right what a killed process left: short
        Change, // a command that changes the support folder or the settings
        Play,   // a run of the emulator that the holder waits for
    };

    // How long a change waits for a holder that only looks.
    static constexpr int kLookWaitMs = 5000;

    // Takes the lock for the current support folder as `hold` (Look or Change). Another holder
    // gives Busy, or AresRunning when it plays, at once; only a Change waits, up to kLookWaitMs,
    // for a holder that only looks (or has not yet said what it does). A recorded emulator that
    // still runs gives AresRunning, with the lock let go again.
    static SupportFolderLock tryTake(Hold hold = Hold::Change);
    // The lock file for the current support folder.
    static QString path();
    // The record of an emulator that runs while the lock is held, beside the lock file.
    static QString emulatorRecordPath();

    SupportFolderLock(SupportFolderLock&&) noexcept;
    SupportFolderLock& operator=(SupportFolderLock&&) noexcept;
    ~SupportFolderLock();

    State state() const { return m_state; }
    explicit operator bool() const { return m_state == State::Held; }
    // Busy and AresRunning: who holds the lock or which emulator runs; Unavailable: why the lock
    // could not be made.
    QString why() const { return m_why; }

    // The emulator started as `pid` now runs; the lock is kept for it, and the emulator is
    // recorded (again: it recorded itself before it ran, see BirthRecord) so that it keeps the
    // support folder busy after this process, too, has gone.
    void holdWhilePlaying(qint64 pid);
    // The emulator that this lock was kept for has ended: its record goes.
    void emulatorEnded();

private:
    SupportFolderLock(State state, QString why, std::optional<FileLock> file = std::nullopt);
    static SupportFolderLock takeOnce(Hold hold, std::optional<Hold>* holderHold);
    bool describe(Hold hold, qint64 emulatorPid = 0);

    State m_state;
    QString m_why;
    std::optional<FileLock> m_file;
};
