#pragma once

#include <QString>
#include <optional>

// The version file, and the tag every emulator copy carries inside its own folder. The tag
// travels with its copy through every swap and rollback, so the version file can always be
// made to agree with whatever copy is in "Ares".
namespace VersionRecord {

// Writes the tag as the whole content of the version file, atomically. A failure is not
// reported; the file that was there goes, so it never names another copy.
void write(const QString& tag);
// Removes the version file; failures are ignored.
void forget();

// The tag kept inside a copy folder, or none.
std::optional<QString> tagOf(const QString& folder);
// Keeps `tag` inside `folder`, hidden from the bundle search; throws PlatformError.
void keepIn(const QString& folder, const QString& tag);
// Gives a copy that carries no tag (one installed before copies kept theirs) the installed
// tag, if there is one; throws PlatformError.
void keepInstalledTagIn(const QString& folder);
// Makes the version file name the tag of the copy in `folder`, or removes it when the copy
// carries none: claiming another copy's tag would be wrong.
void restoreFrom(const QString& folder);

} // namespace VersionRecord
