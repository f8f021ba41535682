#include "saves/SaveKeeper.h"

#include "game/RomCheck.h"
#include "install/Paths.h"
#include "saves/SaveBackup.h"
#include "saves/SaveFiles.h"
#include "saves/SaveOwner.h"

namespace SaveKeeper {

namespace {

// The stored game's header; a game that fails the check (about to be deleted as damaged) tells
// nothing about whose saves these are.
std::optional<SaveOwner::Header> storedHeader() {
    const QString stored = Paths::inSupport(Paths::gameFileName);
    try {
        RomCheck::validate(stored, true);
    } catch (...) {
        return std::nullopt;
    }
    return SaveOwner::header(stored);
}

void recordIfMissing() {
    if (SaveOwner::recorded()) return;
    if (const auto header = storedHeader()) SaveOwner::record(*header);
}

// Moves the saves aside when `same` says the stored game is not their owner; while no owner is
// recorded the saves stay (nothing says they belong to another game).
template <typename Same> std::optional<QString> adopt(const QDateTime& now, Same same) {
    const auto owner = SaveOwner::recorded();
    const auto next = storedHeader();
    std::optional<QString> moved;
    if (owner && !same(owner, next)) moved = SaveBackup::moveLive(now);
    if (next) SaveOwner::record(*next);
    return moved;
}

} // namespace

void beforeChange(const QDateTime& now) {
    recordIfMissing();
    if (SaveBackup::backUpChanged(now)) SaveBackup::prune();
}

std::optional<QString> afterNewGame(const QDateTime& now) {
    const auto moved = adopt(now, SaveOwner::sameGame);
    if (moved) SaveBackup::prune();
    return moved;
}

std::optional<QString> beforeLaunch(const QDateTime& now) {
    const auto moved =
        adopt(now, [](const auto& owner, const auto& next) { return owner == next; });
    if (moved || SaveBackup::backUpChanged(now)) SaveBackup::prune();
    return moved;
}

bool anotherGamesSaves() {
    const auto owner = SaveOwner::recorded();
    return owner && owner != storedHeader() && !SaveFiles::liveNames().isEmpty();
}

void afterRun(const QDateTime& now) {
    if (SaveBackup::backUpChanged(now)) SaveBackup::prune();
}

} // namespace SaveKeeper
