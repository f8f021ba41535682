#pragma once

#include <QString>

// File copies that are on the disk before anyone relies on them.
namespace FileCopy {

// Copies the regular file `from` to the new file `to` (which must not exist) and flushes it to
// the disk; throws PlatformError and leaves no partial `to` behind.
void copySynced(const QString& from, const QString& to);
// Flushes a folder's entries (new names, renames) to the disk; throws PlatformError.
void syncFolder(const QString& folder);
// Whether both files can be read and hold the same bytes.
bool sameContent(const QString& a, const QString& b);

} // namespace FileCopy
