#pragma once

#include <QString>
#include <QStringList>

// The stored game's save files: what ares writes beside the ROM when its settings name no saves
// folder (cartridge memory, the Controller Pak, save states and their undo files).
namespace SaveFiles {

// Whether `name` (a bare file name) is one of the stored game's save files.
bool isSaveName(const QString& name);
// The save files in the support folder now, as bare names, sorted.
QStringList liveNames();
// The same as absolute paths.
QStringList live();

} // namespace SaveFiles
