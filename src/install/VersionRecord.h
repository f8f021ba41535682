#pragma once

#include <QString>

// The version file, and the copy of it that travels with a set-aside emulator folder so that
// a rollback can put the previous tag back together with the previous copy.
namespace VersionRecord {

// Writes the tag as the whole content of the version file, atomically; failures are ignored.
void write(const QString& tag);
// Stores the installed tag (if any) inside `folder`, hidden from the bundle search.
void keepWith(const QString& folder);
// Makes the version file say what was kept inside `folder`, or removes it when nothing was.
void restoreFrom(const QString& folder);

} // namespace VersionRecord
