#pragma once

#include <QByteArray>
#include <QList>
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

// A stretch of a file: `size` bytes from `offset`; a size below zero runs to the file's end.
struct ByteRange {
    qint64 offset = 0;
    qint64 size = -1;
};

// As containsBytes, searching only `ranges` of the file.
std::optional<bool> containsBytesIn(const QString& path, const QList<ByteRange>& ranges,
                                    const QByteArray& needle, qint64 chunkBytes = 1 << 20);

// Where a 64-bit little-endian ELF program keeps the names of its types and symbols: its symbol
// string tables and its read-only data. None when the file is no such ELF, its section table
// cannot be read, or it has none of those sections.
std::optional<QList<ByteRange>> elfNameSections(const QString& path);

// What `program` is, in a few words for error details ("an ELF program for aarch64", "text that
// starts with <!DOCTYPE html>"), when it cannot be started here; none when it can.
std::optional<QString> whyNotHere(const QString& program);

} // namespace ProgramFormat
