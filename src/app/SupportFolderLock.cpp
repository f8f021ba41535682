#include "app/SupportFolderLock.h"

#include "app/Texts.h"
#include "install/Paths.h"
#include "platform/BirthRecord.h"
#include "platform/InstanceKey.h"
#include "platform/OutsideText.h"
#include "platform/ProcessIdentity.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QSysInfo>
#include <QThread>

namespace {

using Hold = SupportFolderLock::Hold;

constexpr int kRetryMs = 10;

const QMap<Hold, QByteArray> kHoldNames{
    {Hold::Look, "look"}, {Hold::Change, "change"}, {Hold::Play, "play"}};

// "key=value" lines; anything else is skipped.
QMap<QByteArray, QByteArray> fieldsOf(const QByteArray& text) {
    QMap<QByteArray, QByteArray> fields;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0) fields.insert(line.left(equals), line.mid(equals + 1));
    }
    return fields;
}

std::optional<Hold> holdNamed(const QByteArray& name) {
    for (auto it = kHoldNames.cbegin(); it != kHoldNames.cend(); ++it)
        if (it.value() == name) return it.key();
    return std::nullopt;
}

qint64 pidIn(const QMap<QByteArray, QByteArray>& fields, const QByteArray& key) {
    bool ok = false;
    const qint64 pid = fields.value(key).toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

// Who holds the lock, as its file says: "pid (app) on host", or less when it says less.
QString holderOf(const QMap<QByteArray, QByteArray>& fields) {
    const qint64 pid = pidIn(fields, "pid");
    if (!pid) return QString();
    // Any process of the user may have written the file: what it says stays on its line.
    const QString app = OutsideText::oneLine(QString::fromUtf8(fields.value("app")));
    const QString host = OutsideText::oneLine(QString::fromUtf8(fields.value("host")));
    if (app.isEmpty() || host.isEmpty()) return QString::number(pid);
    return QStringLiteral("%1 (%2) on %3").arg(QString::number(pid), app, host);
}

// The emulator that a Cartwheel recorded, if it still runs.
std::optional<qint64> recordedEmulator(const QString& record) {
    if (!QFile::exists(record)) return std::nullopt;
    const auto fields = fieldsOf(FileLock::readInfo(record));
    const qint64 pid = pidIn(fields, "pid");
    if (pid && ProcessIdentity::isRunning(pid, fields.value("start"))) return pid;
    return std::nullopt;
}

} // namespace

SupportFolderLock::SupportFolderLock(State state, QString why, std::optional<FileLock> file)
    : m_state(state), m_why(std::move(why)), m_file(std::move(file)) {}

SupportFolderLock::SupportFolderLock(SupportFolderLock&&) noexcept = default;
SupportFolderLock& SupportFolderLock::operator=(SupportFolderLock&&) noexcept = default;
SupportFolderLock::~SupportFolderLock() = default;

QString SupportFolderLock::path() {
    return InstanceKey::file(QStringLiteral("support"), Paths::support(), QStringLiteral(".lock"));
}

QString SupportFolderLock::emulatorRecordPath() {
    return InstanceKey::file(QStringLiteral("support"), Paths::support(),
                             QStringLiteral(".emulator"));
}

SupportFolderLock SupportFolderLock::tryTake(Hold hold) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        std::optional<Hold> holder;
        SupportFolderLock lock = takeOnce(hold, &holder);
        // A holder that looks lets go within moments; one that has not said what it does yet
        // has only just taken the lock. Two changes exclude each other at once.
        const bool mayBeShort = !holder || *holder == Hold::Look;
        if (lock.state() != State::Busy || hold != Hold::Change || !mayBeShort ||
            waited.elapsed() >= kLookWaitMs)
            return lock;
        QThread::msleep(kRetryMs);
    }
}

SupportFolderLock SupportFolderLock::takeOnce(Hold hold, std::optional<Hold>* holderHold) {
    if (!InstanceKey::ensureFolder())
        return {State::Unavailable, Texts::lockFolderNotMade(InstanceKey::folder())};
    const QString file = path();
    FileLock lock = FileLock::tryTake(file);
    switch (lock.state()) {
    case FileLock::State::Failed:
        return {State::Unavailable, Texts::lockNotWritten(file)};
    case FileLock::State::HeldElsewhere: {
        const auto fields = fieldsOf(FileLock::readInfo(file));
        *holderHold = holdNamed(fields.value("hold"));
        const qint64 emulator = pidIn(fields, "emulator");
        if (*holderHold == Hold::Play && emulator)
            return {State::AresRunning, Texts::aresRunningAs(emulator)};
        return {State::Busy, Texts::lockHeld(file, holderOf(fields))};
    }
    case FileLock::State::Taken:
        break;
    }
    const QString record = emulatorRecordPath();
    // Started by a Cartwheel that has quit since; the lock is let go again at once.
    if (const auto emulator = recordedEmulator(record))
        return {State::AresRunning, Texts::aresRunningAs(*emulator)};
    QFile::remove(record); // of an emulator that has ended
    SupportFolderLock held(State::Held, QString(), std::move(lock));
    held.describe(hold);
    return held;
}

bool SupportFolderLock::describe(Hold hold, qint64 emulatorPid) {
    if (!m_file) return false;
    QByteArray info = "pid=" + QByteArray::number(QCoreApplication::applicationPid()) +
                      "\napp=" + QCoreApplication::applicationName().toUtf8() +
                      "\nhost=" + QSysInfo::machineHostName().toUtf8() +
                      "\nhold=" + kHoldNames.value(hold) + '\n';
    if (emulatorPid) info += "emulator=" + QByteArray::number(emulatorPid) + '\n';
    // Only information: a holder that could not write it still holds the lock.
    return m_file->writeInfo(info);
}

void SupportFolderLock::holdWhilePlaying(qint64 pid) {
    if (!m_file || pid <= 0) return;
    describe(Hold::Play, pid);
    // The emulator wrote the same before it ran, unless it could not; without the record it is
    // still guarded for as long as this process holds on.
    QSaveFile record(emulatorRecordPath());
    if (!record.open(QIODevice::WriteOnly)) return;
    record.write(BirthRecord::text(pid, ProcessIdentity::startMark(pid)));
    record.commit();
}

void SupportFolderLock::emulatorEnded() {
    if (!m_file) return;
    QFile::remove(emulatorRecordPath());
    describe(Hold::Change);
}
