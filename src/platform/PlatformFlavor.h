#pragma once

#include <QString>

// The two platforms this program knows. Where the emulator comes from, how an installed copy is
// laid out, where an emulator already on the machine is looked for and which words name the
// machine all follow the flavor; everything else is shared.
enum class PlatformFlavor { Mac, Linux };

namespace Platform {

#ifdef Q_OS_MACOS
inline constexpr PlatformFlavor buildFlavor = PlatformFlavor::Mac;
#else
inline constexpr PlatformFlavor buildFlavor = PlatformFlavor::Linux;
#endif

// The words are fixed when the program is built; tests read this to know which column to expect.
inline constexpr bool macWords = buildFlavor == PlatformFlavor::Mac;

// The behaviour in use: the build's flavor unless a test chose the other one, so that both
// columns can be run on one machine.
PlatformFlavor flavor();
void setFlavor(PlatformFlavor flavor);

// The running machine's hardware name as `uname -m` prints it ("x86_64", "aarch64").
QString machineArch();

} // namespace Platform
