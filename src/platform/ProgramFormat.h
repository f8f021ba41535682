#pragma once

#include <QString>

// Whether a program file can be started on this machine: a script with a "#!" line, or an ELF
// executable of the same class, byte order and machine as this program. A Mach-O binary, an
// ELF for another processor or any other file cannot.
namespace ProgramFormat {

bool runsHere(const QString& program);

} // namespace ProgramFormat
