#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// For tests that kill a process in the middle of its work and then look at what it left: the
// test program starts itself again as a child ("--child" followed by the test's own words), the
// child kills itself with SIGKILL right after its N-th disk step (or a tracer such as strace
// kills it at a system call), and the parent learns how it ended, which steps it got through
// and whether anything it started lives on.
//
//   int main(int argc, char** argv) {
//       QCoreApplication app(argc, argv);
//       if (isChildRun(argc, argv)) { ...; killAfterStep(N, stepsFile); return work(); }
//       ...
//   }
//   const ChildEnd end = runThisProgramAsChild({"3", QFile::encodeName(stepsFile)});
//   const QStringList steps = stepsLogged(stepsFile);

// The first word of a child's arguments.
inline constexpr const char* kChildFlag = "--child";
// True in the child: this program was started with kChildFlag first.
bool isChildRun(int argc, char** argv);

// --- In the child ---

// Watches the disk steps: appends each to `stepsFile`, one a line (unless it is empty), and
// raises SIGKILL right after step `killAfter` (never when it is 0).
void killAfterStep(int killAfter, const QString& stepsFile = {});

// --- In the parent ---

struct ChildEnd {
    bool killed = false; // by SIGKILL
    int exitCode = -1;   // when it exited; -1 also when it could not be started
};

// Starts this test program again with kChildFlag and `arguments`, under `tracer` when given (a
// command line the child runs under, the program first), and waits for its end.
ChildEnd runThisProgramAsChild(const QList<QByteArray>& arguments,
                               const QList<QByteArray>& tracer = {});

// The steps a child logged to `stepsFile`, in order.
QStringList stepsLogged(const QString& stepsFile);

// Makes this process the one that the orphans of its children are handed to, so that a test
// can see what a killed child left running end; false when it cannot.
[[nodiscard]] bool adoptOrphans();
// Reaps every adopted process that has ended; true when none is left.
bool noOrphansLeft();
