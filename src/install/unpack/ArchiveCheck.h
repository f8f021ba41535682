#pragma once

#include <QString>

// A look at a release archive's directory before anything is unpacked from it, so that an
// archive that would fill the disk is refused while the disk is still untouched.
namespace ArchiveCheck {

inline const QString damagedMessage =
    QStringLiteral("Could not unpack Ares. The download may be damaged.");

// No release comes near this; an archive declaring more is refused.
constexpr qint64 kDefaultLimit = qint64(2) * 1024 * 1024 * 1024;
// kDefaultLimit, or a lower byte count from CARTWHEEL_UNPACK_LIMIT (which cartwheel-unzip reads
// too), so tests can reach the limit without writing gigabytes.
qint64 unpackLimit();

// Throws AppError: damagedMessage when the directory cannot be read or its entries declare
// more than `limit` bytes in all; the disk-full sentence when they need more than the volume
// holding `destination` has free. The reason is in the details.
void check(const QString& archive, const QString& destination, qint64 limit = unpackLimit());

} // namespace ArchiveCheck
