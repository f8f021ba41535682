#pragma once

#include <QtGlobal>
#include <sys/stat.h>

namespace StatTimes {

// When the file was last written, in nanoseconds since the epoch: each system names the field
// of `stat` its own way.
qint64 modifiedNanoseconds(const struct stat& info);

} // namespace StatTimes
