#include "saves/SaveKeeper.h"

#include "game/RomCheck.h"
#include "install/Paths.h"
#include "saves/SaveFiles.h"

namespace SaveKeeper {

namespace {

// The header of a game file; one that fails the check (about to be deleted as damaged) tells
// nothing about whose saves these are.
std::optional<Header> checkedHeader(const QString& rom) {
    try {
        RomCheck::validate(rom, true);
    } catch (...) {
        return std::nullopt;
    }
    return SaveOwner::header(rom);
}

std::optional<Header> storedHeader() {
    return checkedHeader(Paths::inSupport(Paths::gameFileName));
}

// Save files without a recorded owner belong to the stored game; no record is made while there
// is nothing to own.
void recordOwnerIfMissing() {
    if (SaveFiles::liveNames().isEmpty() || SaveOwner::recorded()) return;
    if (const auto stored = storedHeader()) SaveOwner::record(*stored);
}

// A moment of the live saves when they changed, their owner recorded first.
Kept backUp(const QDateTime& now) {
    Kept kept;
    recordOwnerIfMissing();
    if (SaveFiles::liveNames().isEmpty()) return kept;
    if (const auto made = SaveBackup::backUpChanged(now, liveGame())) {
        kept.leftOut = made->leftOut;
        SaveBackup::prune();
    }
    return kept;
}

// The saves go over from the recorded owner to `next`: the owner's become a moment kept for
// good and leave, then `next` is recorded, then its newest moment comes back. While the files
// beside the game are changed, the record names the moment that belongs there if the work is
// cut short (carryOn): the outgoing game's until they are gone, then the incoming game's.
Kept switchTo(const QDateTime& now, const std::optional<Header>& next) {
    Kept kept;
    kept.game = next.value_or(Header{});
    if (const auto owner = SaveOwner::recorded()) {
        kept.movedTo = SaveBackup::keepLiveForGood(now, *owner);
        if (kept.movedTo) {
            SaveOwner::record(*owner, *kept.movedTo);
            SaveBackup::removeLive();
        }
    } else if (!SaveFiles::liveNames().isEmpty()) {
        // Nothing says whose these are: they stay, and are the incoming game's from now on.
        if (next) SaveOwner::record(*next);
        return kept;
    }
    const auto back =
        next && !next->blank() ? SaveBackup::find(SaveBackup::latest, *next) : std::nullopt;
    if (!back) {
        SaveOwner::forget(); // no save of any game is left beside the game
    } else {
        SaveOwner::record(*next, back->name);
        SaveBackup::restore(*back);
        SaveOwner::record(*next);
        kept.broughtBack = back->name;
    }
    if (kept.movedTo) SaveBackup::prune();
    return kept;
}

} // namespace

void carryOn() {
    const QString pending = SaveOwner::pendingMoment();
    if (pending.isEmpty()) return;
    const auto owner = SaveOwner::recorded();
    const auto moment = SaveBackup::find(pending, owner.value_or(Header{}));
    if (owner && moment) SaveBackup::restore(*moment);
    if (owner) SaveOwner::record(*owner);
}

Header liveGame() {
    if (const auto owner = SaveOwner::recorded()) return *owner;
    return storedHeader().value_or(Header{});
}

std::optional<Header> storedGame() {
    if (const auto stored = storedHeader()) return stored;
    return SaveOwner::recorded();
}

Kept beforeChange(const QDateTime& now) {
    return backUp(now);
}

Kept beforeNewGame(const QDateTime& now, const QString& next) {
    const auto header = checkedHeader(next);
    recordOwnerIfMissing();
    if (SaveOwner::sameGame(SaveOwner::recorded(), header)) return backUp(now);
    return switchTo(now, header);
}

Kept afterNewGame(const QDateTime& now) {
    const auto owner = SaveOwner::recorded();
    const auto next = storedHeader();
    if (owner && SaveOwner::sameGame(owner, next)) return {};
    return switchTo(now, next);
}

Kept beforeLaunch(const QDateTime& now) {
    const auto owner = SaveOwner::recorded();
    if (owner && owner != storedHeader()) return switchTo(now, storedHeader());
    return backUp(now);
}

bool anotherGamesSaves() {
    const auto owner = SaveOwner::recorded();
    return owner && owner != storedHeader() && !SaveFiles::liveNames().isEmpty();
}

Kept afterRun(const QDateTime& now) {
    return backUp(now);
}

} // namespace SaveKeeper
