#pragma once

#include <QString>

// Where the processes that work on one support folder meet: a folder in the per-user cache,
// outside the support folder, and a short key made from the support folder's path, so that two
// homes (or two test homes) never share a lock or a socket.
namespace InstanceKey {

// A hex digest of the support folder's absolute, cleaned path.
QString of(const QString& supportFolder);

// The folder for the lock files and the window's socket (not created).
QString folder();
// Creates folder(), readable by its owner only, if it is not there yet; false when it cannot.
bool ensureFolder();

// `prefix` + "-" + the key of `supportFolder` + `suffix`, inside folder().
QString file(const QString& prefix, const QString& supportFolder, const QString& suffix);

} // namespace InstanceKey
