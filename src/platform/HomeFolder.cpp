/*
 * Repairs the process's own environment: XDG entries that are not absolute go first, then HOME is
 * filled in if need be. Changing the environment can race with threads that read it, so `settle`
 * belongs before other threads start.
 */
#include "platform/HomeFolder.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace HomeFolder {

namespace {

bool absolute(const char* path) {
    return path && path[0] == '/';
}

// Keeps only the absolute entries of a colon-separated list; unsets it when none is left.
void keepAbsoluteEntries(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return;
    std::string kept;
    std::string entry;
    const std::string list = value;
    // `/a:b:/c` becomes `/a:/c`. After the last entry `end` is the list's size, so `start` passes
    // it and the loop ends.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        entry = list.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/') kept += (kept.empty() ? "" : ":") + entry;
        start = end + 1;
    }
    if (kept.empty())
        ::unsetenv(name);
    else if (kept != list)
        ::setenv(name, kept.c_str(), 1);
}

} // namespace

bool settle() {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        if (std::getenv(name) && !absolute(std::getenv(name))) ::unsetenv(name);
    }
    keepAbsoluteEntries("XDG_DATA_DIRS");
    keepAbsoluteEntries("XDG_CONFIG_DIRS");

    if (absolute(std::getenv("HOME"))) return true;
    std::vector<char> buffer(16 * 1024);
    passwd entry{};
    passwd* found = nullptr;
    // The call also returns 0 for an account without an entry, leaving `found` null. The entry's
    // strings lie in `buffer`, which must outlive their use.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        absolute(found->pw_dir) && std::string(found->pw_dir) != "/") {
        ::setenv("HOME", found->pw_dir, 1);
        return true;
    }
    return false;
}

} // namespace HomeFolder
