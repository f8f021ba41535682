// The one place where a command of the controller takes the support-folder lock, and where the
// refusals it gives are worded.
#include "app/AppModel.h"

#include "app/Texts.h"
#include "install/disk/Recovery.h"
#include "platform/Settings.h"
#include "saves/SaveBackup.h"
#include "saves/SaveKeeper.h"

SupportFolderLock AppModel::lockIfFree(SupportFolderLock::Hold hold) {
    SupportFolderLock lock = SupportFolderLock::tryTake(hold);
    // The holder is the only process at work in the support folder, so whatever interrupted
    // work is found there now was left by a process that is gone.
    if (lock) {
        Recovery::run();
        SaveBackup::removeLeftovers();
        // Before anything changes the owner record that tells whose they are.
        SaveBackup::attributeOlder();
        Settings::removeStaleLock();
        try {
            SaveKeeper::carryOn();
        } catch (...) {
            // Tried again at the next command; the moment itself is whole.
        }
    }
    return lock;
}

void AppModel::recover() {
    // Released at once: recovery needs the lock only while it runs.
    lockIfFree(SupportFolderLock::Hold::Look);
    refreshState();
}

SupportFolderLock AppModel::lockForChange() {
    return lockIfFree(SupportFolderLock::Hold::Change);
}

CommandOutcome AppModel::lockRefused(const SupportFolderLock& lock, Intent intent) {
    QString message;
    switch (lock.state()) {
    case SupportFolderLock::State::Held:
        break;
    case SupportFolderLock::State::Busy:
        message = Texts::busy;
        break;
    case SupportFolderLock::State::AresRunning:
        message = intent == Intent::Play ? Texts::aresAlreadyRunning : Texts::aresRunning;
        break;
    case SupportFolderLock::State::Unavailable:
        message = Texts::lockFailed;
        break;
    }
    return CommandOutcome::refused(AppError(message, lock.why()));
}

void AppModel::holdWhilePlaying(SupportFolderLock lock) {
    m_playHold.emplace(std::move(lock));
}

SupportFolderLock AppModel::endPlayHold() {
    if (!m_playHold) return lockIfFree();
    SupportFolderLock lock = std::move(*m_playHold);
    m_playHold.reset();
    lock.emulatorEnded();
    return lock;
}
