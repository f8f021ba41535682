/*
 * Holds one table of names and function pointers per platform, so the install can run the same
 * steps on either. Both are built on the first call and live until the program ends, so callers
 * may keep the reference.
 */
#include "install/CopyLayout.h"

#include "install/Paths.h"

const CopyLayout& CopyLayout::of(PlatformFlavor flavor) {
    static const CopyLayout mac{
        Paths::archiveFileName,
        &MacCopy::prepare,
        &MacCopy::refusal,
        &MacCopy::appIn,
        false,
        QStringLiteral("Ares was unpacked but ares.app could not be found.")};
    static const CopyLayout linux_{
        Paths::appImageName,
        &LinuxCopy::prepare,
        &LinuxCopy::refusal,
        &LinuxCopy::appIn,
        true,
        QStringLiteral("Ares was installed but ares.AppImage could not be found.")};
    // Every flavor other than Mac gets the Linux table.
    return flavor == PlatformFlavor::Mac ? mac : linux_;
}
