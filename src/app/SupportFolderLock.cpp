#include "app/SupportFolderLock.h"

#include "app/Texts.h"
#include "install/Paths.h"
#include "platform/InstanceKey.h"

#include <QLockFile>

SupportFolderLock::SupportFolderLock(State state, QString why, std::unique_ptr<QLockFile> file)
    : m_state(state), m_why(std::move(why)), m_file(std::move(file)) {}

SupportFolderLock::SupportFolderLock(SupportFolderLock&&) noexcept = default;
SupportFolderLock& SupportFolderLock::operator=(SupportFolderLock&&) noexcept = default;
SupportFolderLock::~SupportFolderLock() = default;

QString SupportFolderLock::path() {
    return InstanceKey::file(QStringLiteral("support"), Paths::support(), QStringLiteral(".lock"));
}

SupportFolderLock SupportFolderLock::tryTake() {
    const QString file = path();
    if (!InstanceKey::ensureFolder())
        return {State::Unavailable, Texts::lockFolderNotMade(InstanceKey::folder())};
    auto lock = std::make_unique<QLockFile>(file);
    // A download can hold the lock for many minutes: only a holder that is gone makes it stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) return {State::Held, QString(), std::move(lock)};

    if (lock->error() != QLockFile::LockFailedError)
        return {State::Unavailable, Texts::lockNotWritten(file)};
    qint64 pid = 0;
    QString host;
    QString app;
    if (!lock->getLockInfo(&pid, &host, &app))
        return {State::Busy, Texts::lockHeld(file, QString())};
    return {State::Busy,
            Texts::lockHeld(file,
                            QStringLiteral("%1 (%2) on %3").arg(QString::number(pid), app, host))};
}
