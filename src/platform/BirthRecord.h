#pragma once

#include <QByteArray>
#include <QString>

// A record that a new process writes about itself between fork and exec, so that it is on the
// disk before the program runs, whatever becomes of the process that started it (which the
// platform may hold still until the exec). It reads "pid=N\nstart=MARK\n", the mark as
// ProcessIdentity::startMark gives it: the start time does not change at the exec.
class BirthRecord {
public:
    explicit BirthRecord(const QString& path);

    // The record's text, as the new process writes it.
    static QByteArray text(qint64 pid, const QByteArray& startMark);
    QString path() const { return QString::fromLocal8Bit(m_path); }

    // In the new process, between fork and exec: async-signal-safe system calls only, no
    // allocation. Written beside the record and renamed over it, so it is whole or absent;
    // best effort, a record that cannot be written is left out.
    void writeFromChild() const;

private:
    QByteArray m_path;
};
