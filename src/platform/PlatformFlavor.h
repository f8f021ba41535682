#pragma once

#include <QString>

// The two platforms this program knows. What differs for the emulator (where it comes from, how
// an installed copy is laid out, where one already on the machine is looked for, whether a plain
// program starts) is the flavor's PlatformProfile; the words that name the machine are the
// build's. Everything else is shared.
enum class PlatformFlavor { Mac, Linux };

namespace Platform {

// The machine the program was built for: what its windows and graphics can do is asked of this,
// never of the words or of a flavor a test chose.
#ifdef Q_OS_MACOS
inline constexpr PlatformFlavor buildFlavor = PlatformFlavor::Mac;
#else
inline constexpr PlatformFlavor buildFlavor = PlatformFlavor::Linux;
#endif

// The words are fixed when the program is built; tests read this to know which column to expect.
inline constexpr bool macWords = buildFlavor == PlatformFlavor::Mac;

// The behaviour in use: the build's flavor unless a test chose the other one, so that both
// columns can be run on one machine. Read it through PlatformProfile::current().
PlatformFlavor flavor();
void setFlavor(PlatformFlavor flavor);

// The running machine's hardware name as `uname -m` prints it ("x86_64", "aarch64").
QString machineArch();

} // namespace Platform
