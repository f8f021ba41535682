#pragma once

#include <QStringList>

// Where an emulator that is already on a Linux machine is looked for, in order: `ares` on
// PATH, "~/Applications/ares.AppImage", then the "~/Applications/ares*.AppImage" with the
// highest version number in its name. Only places that hold an executable file are listed.
namespace LinuxCandidates {

QStringList list();

// Among file names like "ares-v147-x86_64.AppImage", the one with the highest version (the
// first number in the name, compared part by part: v147 above v99, 147.1 above 147); names
// without a number come last, ties go to the first name in sorted order. Empty for none.
QString highestVersioned(QStringList names);

} // namespace LinuxCandidates
