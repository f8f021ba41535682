#pragma once

#include <QStringList>

// Putting the support folder right after a process was killed in the middle of an install, an
// update, a rollback or a download. Stateless and best effort: it never fails and reports
// nothing. Only for a caller that holds the support-folder lock: any work folder is then stale,
// because no other process can be working in the support folder.
namespace Recovery {

// 1. "Ares" missing beside "Ares-old": the previous copy goes back to "Ares".
// 2. An unfinished "Ares-new", parked or half-deleted copies, work folders of downloads, game
//    files being added and temporary version files are deleted, and so is an empty folder of
//    partial downloads.
// 3. The version file is made to name the tag that the copy in "Ares" carries.
void run();

// What step 2 deletes, as paths: also what a reset removes besides the named entries.
QStringList leftovers();

} // namespace Recovery
