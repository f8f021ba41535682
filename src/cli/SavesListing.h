#pragma once

#include <QStringList>

class AppModel;

// What `cartwheel saves` prints: where ares keeps the saves when that is not beside the game,
// the save files now, and every backup with its files, newest first.
namespace SavesListing {

QStringList lines(const AppModel& model);

} // namespace SavesListing
