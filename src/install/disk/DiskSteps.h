#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The changes that install, rollback and clean-up make inside the support folder. Each one is
// a single rename or harmless to repeat, so a process killed between any two of them leaves
// something Recovery can put right. Tests watch the steps to stop the work after any one.
namespace DiskSteps {

// Renames `from` to `to`; throws PlatformError.
void move(const QString& from, const QString& to);
// The same; false on failure.
bool tryMove(const QString& from, const QString& to);
// Renames the folder to "Ares-deleting-{UUID}", then deletes that: under its own name a folder
// is whole or gone, never half deleted. Best effort; a leftover is Recovery's.
void discardFolder(const QString& folder);
// Deletes a file or folder in place. Best effort.
void remove(const QString& path);
// Writes `bytes` to a temporary "{path}.{UUID}" beside `path`, flushes it to the disk and
// renames it over `path`; throws PlatformError. A kill leaves either the old or the new content
// (and perhaps the temporary file).
void writeAtomically(const QString& path, const QByteArray& bytes);

// Tells the observer that `step` has just happened.
void passed(const QString& step);
// Test seam: called after every step above and after each named one. Empty: nobody listens.
using Observer = std::function<void(const QString& step)>;
void setObserver(Observer observer);

} // namespace DiskSteps
