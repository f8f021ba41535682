#pragma once

#include <QString>

// Debian's own ares package, which since 126-2 is built without the Nintendo 64 core.
namespace DebianAres {

inline const QString program = QStringLiteral("/usr/bin/ares");

// Whether /usr/bin/ares is Debian's build 126-2 or 126-3, as dpkg knows it.
bool isInstalledWithoutCore();

} // namespace DebianAres
