#pragma once

#include <string>

// Rules an archive entry must pass before anything is written for it. The archive comes from
// the network, so every name and link target is treated as hostile.
namespace EntryRules {

// Empty when `path` is a relative name with no "..", no empty or absolute start; otherwise why not.
std::string checkPath(const std::string& path);

// Empty when a symlink at `linkPath` (already accepted by checkPath) pointing at `target`
// resolves inside the destination; otherwise why not. ".." is only accepted as a prefix of the
// target: after a named component it could climb out through another symlink ("up" -> ".",
// then "x" -> "up/..").
std::string checkSymlink(const std::string& linkPath, const std::string& target);

// True for what archives made on macOS carry beside the real files and ditto folds away: any
// entry inside a "__MACOSX" folder, and AppleDouble "._name" files. They are skipped.
bool isMacMetadata(const std::string& path);

} // namespace EntryRules
