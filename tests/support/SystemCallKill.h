#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Kills a child at a system call rather than at a named step, with strace as its tracer (see
// KilledChild.h): between the steps too, wherever the work calls `call`.

// Why no child can be killed that way here (strace missing, or tracing not allowed, as in a
// container without ptrace); empty when it can.
QString systemCallKillUnavailable();

// The tracer command line that kills what it runs with SIGKILL as it enters its `at`-th call
// of `call` (counted per system call, from 1).
QList<QByteArray> killAtSystemCall(const QByteArray& call, int at);

// While one lives, children run with LeakSanitizer off: it cannot work under a tracer, and
// says so by failing the traced child.
class LeakCheckOffUnderTracer {
public:
    LeakCheckOffUnderTracer();
    ~LeakCheckOffUnderTracer();
    LeakCheckOffUnderTracer(const LeakCheckOffUnderTracer&) = delete;
    LeakCheckOffUnderTracer& operator=(const LeakCheckOffUnderTracer&) = delete;

private:
    QByteArray m_options;
};
