#pragma once

#include <QByteArray>
#include <QtGlobal>

// Tells whether a process recorded earlier still runs, and is still that process rather than a
// later one that was given the same id.
namespace ProcessIdentity {

// What sets `pid` apart from a later process with the same id: its start time where the
// platform tells it (Linux: /proc/PID/stat), else empty. Empty too when `pid` does not run.
QByteArray startMark(qint64 pid);

// Whether `pid` runs and, when `mark` is not empty, started at that mark.
bool isRunning(qint64 pid, const QByteArray& mark);

} // namespace ProcessIdentity
