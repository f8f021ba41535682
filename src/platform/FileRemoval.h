#pragma once

#include "platform/PlatformError.h"

#include <QString>
#include <optional>

namespace FileRemoval {

// Removes `path` and, for a folder, everything inside it, without following symbolic links.
// An entry that refuses does not stop the others, so as much as possible goes. Answers the
// first refusal, or nothing when nothing is left (a missing path is nothing to remove).
std::optional<PlatformError> removeAll(const QString& path);

} // namespace FileRemoval
