#pragma once

#include "errors/AppError.h"

#include <QString>
#include <QtGlobal>

// Whether a file looks like a Nintendo 64 ROM, judged by its size and first four bytes.
namespace RomCheck {

// Returns when the file passes; throws AppError (size, header) or PlatformError (the file
// cannot be examined or opened).
void validate(const QString& file, bool strict);

// The largest file the strict check accepts, in bytes.
inline constexpr qint64 strictLargestSize = 40'000'000;
// The size sentence for a file of `bytes` bytes.
AppError wrongSize(qint64 bytes);

} // namespace RomCheck
