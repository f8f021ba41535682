/*
 * Holds the flavor in use in one function-local static, which starts as the build's and changes
 * only through setFlavor().
 */
#include "platform/PlatformFlavor.h"

#include <sys/utsname.h>

namespace Platform {

namespace {
PlatformFlavor& chosen() {
    static PlatformFlavor flavor = buildFlavor;
    return flavor;
}
} // namespace

PlatformFlavor flavor() {
    return chosen();
}

void setFlavor(PlatformFlavor flavor) {
    chosen() = flavor;
}

QString machineArch() {
    utsname names{};
    // An empty string means the name could not be read.
    if (::uname(&names) != 0) return {};
    return QString::fromLocal8Bit(names.machine);
}

} // namespace Platform
