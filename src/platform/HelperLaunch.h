#pragma once

#include <string>

// How a program of ours finds and becomes one of its helpers, in plain C++: the starter
// `cartwheel`, which links no Qt, uses it as it is; everything else reaches it through
// HelperProgram. Paths are in the system's own encoding.
namespace HelperLaunch {

// The helper `name` for a program in `programFolder`: the helpers folder's when it is there and
// can run, else the one beside the program, so that an error names a real place to look.
std::string pathFor(const std::string& programFolder, const std::string& name);

// The folder holding the running program's file; empty where the system does not tell.
std::string runningProgramFolder();

// Replaces this process's program with `program`, keeping the process (its id, its open files,
// its environment) and passing `argv` unchanged, its first element included. Returns only when
// that failed, with the errno.
int become(const std::string& program, char** argv);

} // namespace HelperLaunch
