#pragma once

#include <QByteArray>
#include <QString>

// Lets a fake emulator script run until the test ends it, instead of sleeping for a guess: the
// script reads a line from a FIFO that this object holds open at both ends, so the read blocks
// until end() writes a line, or until this object is gone (then it reads the end of the file,
// and no fake outlives its test).
class RunGate {
public:
    // Makes a FIFO at `path` (a name no other gate uses). Aborts the test program (qFatal) when
    // it cannot.
    explicit RunGate(const QString& path);
    ~RunGate();
    RunGate(const RunGate&) = delete;
    RunGate& operator=(const RunGate&) = delete;

    // The shell line that waits for the end.
    QByteArray shellWait() const;
    // Ends the run that waits now, or else the next one to come.
    void end() const;

private:
    QString m_path;
    int m_readEnd = -1;
    int m_writeEnd = -1;
};
