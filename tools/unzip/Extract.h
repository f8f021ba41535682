#pragma once

#include <string>

namespace Extract {

// How much an archive may unpack to. Declared sizes can lie, so what is written is counted.
struct Limits {
    // Never more than this in all.
    long long totalBytes = 2LL * 1024 * 1024 * 1024;
    // Past `ratioFrom` bytes, never more than `ratio` times the archive's own size.
    long long ratioFrom = 100LL * 1000 * 1000;
    long long ratio = 100;
};

// Unpacks the zip archive at `archive` into `destination` (created when missing). Returns an
// empty string on success, otherwise one line saying why; the first bad entry stops it. The
// working folder of the process is the destination afterwards. Entries of macOS metadata
// ("__MACOSX/", "._name") are skipped.
std::string run(const char* archive, const char* destination, const Limits& limits = {});

} // namespace Extract
