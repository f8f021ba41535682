// The one place where a command of the controller takes the support-folder lock.
#include "app/AppModel.h"

#include "app/Texts.h"
#include "install/Recovery.h"

SupportFolderLock AppModel::lockIfFree() {
    SupportFolderLock lock = SupportFolderLock::tryTake();
    // The holder is the only process at work in the support folder, so whatever interrupted
    // work is found there now was left by a process that is gone.
    if (lock) Recovery::run();
    return lock;
}

void AppModel::recover() {
    lockIfFree(); // released at once: recovery needs the lock only while it runs
    refreshState();
}

SupportFolderLock AppModel::lockForChange() {
    SupportFolderLock lock = lockIfFree();
    if (lock.state() == SupportFolderLock::State::Busy) {
        setErrorMessage(Texts::busy);
        setErrorDetails(lock.why());
    } else if (lock.state() == SupportFolderLock::State::Unavailable) {
        setErrorMessage(Texts::lockFailed);
        setErrorDetails(lock.why());
    }
    return lock;
}
