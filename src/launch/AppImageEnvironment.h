#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <optional>

// What an AppImage is started with on top of our own environment: its self-updater switched
// off, because it would rewrite the installed file behind the version record and the rollback;
// and, where FUSE cannot be used, the AppImage's own fallback of unpacking itself to run.
namespace AppImageEnvironment {

inline const QString fuseDevice = QStringLiteral("/dev/fuse");

// An AppImage by its name (".AppImage") or by its type 2 header ("AI" and 2 after the ELF
// magic).
bool isAppImage(const QString& program);
// Whether `device` exists and can be opened for reading and writing.
bool fuseUsable(const QString& device);
// The environment for `program`: none (inherit unchanged) unless it is an AppImage.
std::optional<QProcessEnvironment> forProgram(const QString& program,
                                              const QString& device = fuseDevice);

} // namespace AppImageEnvironment
