/*
 * Builds the strace command line that runThisProgramAsChild takes as its tracer, after a check
 * that strace works here.
 */
#include "SystemCallKill.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

QString strace() {
    return QStandardPaths::findExecutable(QStringLiteral("strace"));
}

} // namespace

QString systemCallKillUnavailable() {
    if (strace().isEmpty()) return QStringLiteral("strace is not installed");
    // Being installed is not enough: a trial run on a harmless program shows whether tracing is
    // permitted.
    if (QProcess::execute(strace(), {QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                     QStringLiteral("/bin/true")}) != 0)
        return QStringLiteral("strace cannot trace here");
    return {};
}

// For "rename" and 3 the last word is "inject=rename:signal=SIGKILL:when=3".
QList<QByteArray> killAtSystemCall(const QByteArray& call, int at) {
    // The signal comes as the call is entered.
    return {QFile::encodeName(strace()),
            "-qq",
            "-o",
            "/dev/null",
            "-e",
            "trace=" + call,
            "-e",
            "inject=" + call + ":signal=SIGKILL:when=" + QByteArray::number(at)};
}

LeakCheckOffUnderTracer::LeakCheckOffUnderTracer() : m_options(qgetenv("ASAN_OPTIONS")) {
    // Appended after a colon, so options already set stay in force: "a=1" becomes
    // "a=1:detect_leaks=0".
    qputenv("ASAN_OPTIONS", m_options + (m_options.isEmpty() ? "" : ":") + "detect_leaks=0");
}

LeakCheckOffUnderTracer::~LeakCheckOffUnderTracer() {
    qputenv("ASAN_OPTIONS", m_options);
}
