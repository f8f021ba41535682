#pragma once

#include "platform/PlatformText.h"

// The install's own sentences that name the machine, in both platforms' words. The controller's
// text table refers to them, so each is still written once.
namespace InstallTexts {

inline const PlatformText notAProgramKept{
    QStringLiteral("The downloaded Ares is not a program for this Mac, so your current Ares was "
                   "not changed."),
    QStringLiteral("The downloaded Ares is not a program for this computer, so your current Ares "
                   "was not changed.")};
inline const PlatformText notAProgramNothingInstalled{
    QStringLiteral("The downloaded Ares is not a program for this Mac. Nothing was installed."),
    QStringLiteral("The downloaded Ares is not a program for this computer. Nothing was "
                   "installed.")};

// The library that reads the archive's directory could not be loaded; the details name it.
inline const PlatformText unpackLibraryMissing{
    QStringLiteral("Could not unpack Ares: a library Cartwheel needs is missing from this Mac. "
                   "Reinstall Cartwheel, then try again."),
    QStringLiteral("Could not unpack Ares: a library Cartwheel needs is missing from this "
                   "computer. Reinstall Cartwheel, then try again.")};

} // namespace InstallTexts
