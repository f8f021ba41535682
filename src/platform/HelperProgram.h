#pragma once

#include <QString>

// Programs of ours that only our own programs start. Installed, they sit in the helpers folder
// (libexec/cartwheel beside bin); in the build tree, beside the program that starts them. The
// rule itself is HelperLaunch's, which the starter `cartwheel` uses without Qt.
namespace HelperProgram {

// The helper `name` for a program in `programFolder`: the helpers folder's when it is there and
// can run, else the one beside the program, so that an error names a real place to look.
QString pathFor(const QString& programFolder, const QString& name);

// The folder holding the running program's file, read before any QCoreApplication exists;
// empty where the system does not tell.
QString runningProgramFolder();

// Replaces this process's program with `program`, keeping the process (its id, its open files,
// its environment) and passing `argv` unchanged, its first element included. Returns only when
// that failed, with the errno.
int become(const QString& program, char** argv);

// Names this process after the file in `argv0`, as the system lists it (Linux: /proc/PID/comm),
// so that a helper that took over a process keeps the name the player started it under.
void takeNameOf(const char* argv0);

} // namespace HelperProgram
