#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What a reset deletes from the support folder, and how each piece goes. The wording of the
// outcome is the controller's; the lines given back here name files and say why they stayed.
namespace SupportFolderReset {

// What was downloaded (the kept release list too, which lies in the per-user cache) and what
// interrupted work left behind, with `savesToo` the saves beside the game and their backups as
// well, in the order they go: the previous emulator copy before
// the current one, so that a kill between the two leaves "Ares" alone, never "Ares-old" alone,
// which recovery would put back as the current copy.
QStringList targets(bool savesToo);

// Deletes one target. An emulator copy is renamed aside first, so that a kill or a refusal half
// way leaves a leftover for recovery, never a half-deleted copy that still looks installed.
// Gives back the refusal as a line of the details, naming where the rest now lies.
std::optional<QString> remove(const QString& target);

// Whether a file lies where the support folder belongs: not ours to delete, but every download
// fails while it is there.
bool fileInPlaceOfFolder();

} // namespace SupportFolderReset
