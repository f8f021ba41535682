#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Whether a program file can be started on this machine: a script whose "#!" line names an
// interpreter that exists and is executable, or an ELF executable of the same class, byte order
// and machine as this program. A Mach-O binary, an ELF for another processor or any other file
// cannot.
namespace ProgramFormat {

bool runsHere(const QString& program);

// An ELF file that is not an AppImage. An AppImage is an ELF runtime too, marked "AI" and its
// type 2 at offset 8, followed by a compressed file system whose bytes cannot be searched.
bool isPlainElf(const QString& path);

// Whether the file's bytes hold `needle`, read `chunkBytes` at a time so that a big program is
// never in memory at once; none when the file cannot be read to its end.
std::optional<bool> containsBytes(const QString& path, const QByteArray& needle,
                                  qint64 chunkBytes = 1 << 20);

// What `program` is, in a few words for error details ("an ELF program for aarch64", "text that
// starts with <!DOCTYPE html>"), when it cannot be started here; none when it can.
std::optional<QString> whyNotHere(const QString& program);

} // namespace ProgramFormat
