#pragma once

#include <string>

namespace Extract {

// Unpacks the zip archive at `archive` into `destination` (created when missing). Returns an
// empty string on success, otherwise one line saying why; the first bad entry stops it. The
// working folder of the process is the destination afterwards.
std::string run(const char* archive, const char* destination);

} // namespace Extract
