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

} // namespace InstallTexts
