#pragma once

#include <QString>

// Whether a file looks like a Nintendo 64 ROM, judged by its size and first four bytes.
namespace RomCheck {

// Returns when the file passes; throws AppError (size, header) or PlatformError (the file
// cannot be examined or opened).
void validate(const QString& file, bool strict);

} // namespace RomCheck
