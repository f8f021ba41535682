#pragma once

#include <QString>
#include <optional>

// Whether a program file can be started on this machine: a script whose "#!" line names an
// interpreter that exists and is executable, or an ELF executable of the same class, byte order
// and machine as this program. A Mach-O binary, an ELF for another processor or any other file
// cannot.
namespace ProgramFormat {

bool runsHere(const QString& program);

// What `program` is, in a few words for error details ("an ELF program for aarch64", "text that
// starts with <!DOCTYPE html>"), when it cannot be started here; none when it can.
std::optional<QString> whyNotHere(const QString& program);

} // namespace ProgramFormat
