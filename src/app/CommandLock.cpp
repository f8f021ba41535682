// The one place where a command of the controller takes the support-folder lock.
#include "app/AppModel.h"

#include "app/Texts.h"

SupportFolderLock AppModel::lockIfFree() {
    SupportFolderLock lock = SupportFolderLock::tryTake();
    return lock;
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
