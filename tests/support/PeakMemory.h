#pragma once

#include <QFile>
#include <QRegularExpression>

// This process's peak resident memory in KiB (VmHWM), or -1 where /proc does not tell.
inline qint64 peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QRegularExpression vmHwm(QStringLiteral(R"(VmHWM:\s+(\d+) kB)"));
    const auto match = vmHwm.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}
