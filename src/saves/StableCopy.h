#pragma once

#include <QString>
#include <optional>

// Copies of save files that something may be writing while they are copied (an ares started
// outside Cartwheel, or one still flushing as it quits). A copy counts only when the live file
// had the same inode, size and times before and after, and the copy holds the same bytes as the
// live file then; otherwise it is taken again, a few times, before the file is given up on.
namespace StableCopy {

enum class Result {
    Copied,
    Linked,       // `previous` held the same bytes: the new copy is a hard link to it
    KeptChanging, // no copy was made
};

// Puts a checked copy of `live` at the new path `to`. When `previous` (an earlier backup's copy)
// holds the same bytes, `to` becomes a hard link to it, so an unchanged file costs no space; a
// file system without hard links gets a copy. Throws PlatformError when a file cannot be read or
// written; leaves nothing at `to` unless it returns Copied or Linked.
Result take(const QString& live, const QString& to, const std::optional<QString>& previous);

} // namespace StableCopy
