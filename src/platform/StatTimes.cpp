/*
 * Turns a file's modification time into one integer.
 */
#include "platform/StatTimes.h"

namespace StatTimes {

qint64 modifiedNanoseconds(const struct stat& info) {
#ifdef __APPLE__
    const timespec& mtime = info.st_mtimespec;
#else
    const timespec& mtime = info.st_mtim;
#endif
    // Widened before multiplying, so the product is 64-bit.
    return qint64(mtime.tv_sec) * 1'000'000'000 + mtime.tv_nsec;
}

} // namespace StatTimes
