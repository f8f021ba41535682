#include "platform/ProcessIdentity.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace ProcessIdentity {

namespace {

// The fields of /proc/PID/stat after the command name, which may hold spaces and parentheses.
QList<QByteArray> statFields(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return {};
    return line.mid(close + 1).simplified().split(' ');
}

// kill(pid, 0) says whether the id is in use; EPERM is a process of another user.
bool idInUse(qint64 pid) {
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QByteArray startMark(qint64 pid) {
    if (pid <= 0 || !idInUse(pid)) return {};
    // Field 22 of stat is the start time; after the name, the state is field 3.
    const QList<QByteArray> fields = statFields(pid);
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

bool isRunning(qint64 pid, const QByteArray& mark) {
    if (pid <= 0 || pid != qint64(pid_t(pid)) || !idInUse(pid)) return false;
    const QList<QByteArray> fields = statFields(pid);
    // A zombie has ended; only its parent has not yet collected it.
    if (!fields.isEmpty() && fields.at(0) == "Z") return false;
    if (mark.isEmpty()) return true;
    // Without /proc the mark cannot be checked here; the id alone must do.
    if (fields.isEmpty()) return true;
    return fields.size() > 19 && fields.at(19) == mark;
}

} // namespace ProcessIdentity
