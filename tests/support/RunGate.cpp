#include "RunGate.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RunGate::RunGate(const QString& path) : m_path(path) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkfifo(name.constData(), 0600) != 0) qFatal("RunGate: cannot make %s", name.constData());
    // The read end first, without waiting for a writer; then the write end finds a reader. Both
    // stay open, so what end() writes waits in the FIFO for a script that reads it later.
    m_readEnd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    m_writeEnd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (m_readEnd < 0 || m_writeEnd < 0) qFatal("RunGate: cannot open %s", name.constData());
}

RunGate::~RunGate() {
    // Gone from the folder before the ends close: a script that opens it later fails at once
    // rather than waiting for a writer that never comes.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_writeEnd);
    ::close(m_readEnd);
}

QByteArray RunGate::shellWait() const {
    QByteArray quoted = QFile::encodeName(m_path);
    quoted.replace('\'', "'\\''");
    return "read _ < '" + quoted + "'\n";
}

void RunGate::end() const {
    ssize_t written;
    do {
        written = ::write(m_writeEnd, "\n", 1);
    } while (written < 0 && errno == EINTR);
    if (written != 1) qFatal("RunGate: cannot write to %s", qPrintable(m_path));
}
