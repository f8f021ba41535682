#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// ROM images made at test time: the first bytes written, the rest a hole in a sparse file.
namespace RomHeader {
inline const QByteArray z64 = QByteArray::fromHex("80371240"); // big-endian, as on the cartridge
inline const QByteArray v64 = QByteArray::fromHex("37804012"); // each 16-bit pair swapped
inline const QByteArray n64 = QByteArray::fromHex("40123780"); // each 32-bit word reversed
// The first 0x40 bytes of a .z64 image with a cartridge title (0x20, 20 bytes, space padded)
// and a game code (0x3B, 4 bytes).
QByteArray named(const QByteArray& title, const QByteArray& code);
} // namespace RomHeader

// A valid strict size for fixtures that only need "a good game file".
constexpr qint64 kGoodRomSize = 16'000'000;

// Writes `firstBytes` at the start of `path` (replacing any file there) and sets its size to
// `size`, which may be smaller than the bytes given. Fails the running test on error.
void makeRom(const QString& path, qint64 size, QByteArray firstBytes = RomHeader::z64);
