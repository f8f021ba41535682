#pragma once

#include <QStringList>

// Where an emulator that is already on a Linux machine is looked for, in order: `ares` on
// PATH; Flatpak's exported launcher of "dev.ares.ares", the user's installation
// ($XDG_DATA_HOME/flatpak/exports/bin) before the system's; "~/Applications/ares.AppImage";
// then the "~/Applications/ares*.AppImage" with the highest version number in its name. Only
// places that hold an executable file are listed.
namespace LinuxCandidates {

inline const QString flatpakId = QStringLiteral("dev.ares.ares");
inline const QString systemFlatpakExports = QStringLiteral("/var/lib/flatpak/exports/bin");

// `systemExports`: where the system installation of Flatpak exports its launchers.
QStringList list(const QString& systemExports = systemFlatpakExports);

// Among file names like "ares-v147-x86_64.AppImage", the one with the highest version (the
// first number in the name, compared part by part: v147 above v99, 147.1 above 147); names
// without a number come last, ties go to the first name in sorted order. Empty for none.
QString highestVersioned(QStringList names);

} // namespace LinuxCandidates
