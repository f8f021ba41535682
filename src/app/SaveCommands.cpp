// Keeping the player's saves: moments around every launch and change of the stored game, the
// saves going over when another game comes, and putting a moment back.
#include "app/AppModel.h"

#include "app/Texts.h"
#include "errors/AppError.h"
#include "errors/FriendlyError.h"
#include "saves/AresSavesSetting.h"
#include "saves/SaveBackup.h"
#include "saves/SaveKeeper.h"

#include <QDateTime>

namespace {

QString nameOf(const SaveOwner::Header& game) {
    return Texts::gameName(game.title, game.code);
}

// What the player is told of a backup or a change of game; nothing when there is nothing new.
std::optional<QString> told(const SaveKeeper::Kept& kept) {
    QStringList sentences;
    if (kept.movedTo) sentences << Texts::savesMoved(*kept.movedTo);
    if (kept.broughtBack)
        sentences << Texts::savesBroughtBack(nameOf(kept.game), *kept.broughtBack);
    if (!kept.leftOut.isEmpty()) {
        const auto newest = SaveBackup::find(SaveBackup::latest, SaveKeeper::liveGame());
        sentences << Texts::backupLacks(newest ? newest->name : QString(), kept.leftOut);
    }
    if (sentences.isEmpty()) return std::nullopt;
    return sentences.join(u' ');
}

// A backup that fails is a notice, never a refusal.
QString backupFailed(const std::exception_ptr& error) {
    return Texts::backupFailed(FriendlyError::describe(error));
}

} // namespace

// An ares set up to keep saves in a folder of its own leaves nothing here to back up.
bool AppModel::savesKeptByAres() const {
    return AresSavesSetting::find(locateAres()).where == AresSavesSetting::Where::Elsewhere;
}

std::optional<QString> AppModel::keepSavesBeforeChange() {
    if (savesKeptByAres()) return std::nullopt;
    try {
        return told(SaveKeeper::beforeChange(QDateTime::currentDateTime()));
    } catch (...) {
        return backupFailed(std::current_exception());
    }
}

std::optional<QString> AppModel::keepSavesBeforeNewGame(const QString& next) {
    if (savesKeptByAres()) return std::nullopt;
    try {
        return told(SaveKeeper::beforeNewGame(QDateTime::currentDateTime(), next));
    } catch (const SaveBackup::FileInUse& inUse) {
        // A copy that is not whole must not be the only one: the game stays as it was.
        throw AppError(Texts::savesInUse(inUse.file()));
    } catch (...) {
        // The saves stay beside the game under their owner; the next launch moves them over.
        return backupFailed(std::current_exception());
    }
}

std::optional<QString> AppModel::keepSavesBeforeLaunch(bool storedGame) {
    // A game the player picked keeps its saves beside that file, in the player's own folder.
    m_playingStoredGame = storedGame;
    if (!storedGame || savesKeptByAres()) return std::nullopt;
    try {
        return told(SaveKeeper::beforeLaunch(QDateTime::currentDateTime()));
    } catch (const SaveBackup::FileInUse& inUse) {
        throw AppError(Texts::savesInUse(inUse.file()));
    } catch (...) {
        // A backup that fails only leaves the saves without a newer copy; saves of another game
        // that stay in place would be written over by this one.
        if (SaveKeeper::anotherGamesSaves())
            throw AppError(Texts::savesNotMovedAside,
                           FriendlyError::describe(std::current_exception()));
        return backupFailed(std::current_exception());
    }
}

std::optional<QString> AppModel::keepSavesAfterNewGame() {
    if (savesKeptByAres()) return std::nullopt;
    try {
        return told(SaveKeeper::afterNewGame(QDateTime::currentDateTime()));
    } catch (...) {
        // Left beside the game under their owner: the launch moves them, or refuses to start.
        return backupFailed(std::current_exception());
    }
}

std::optional<QString> AppModel::keepSavesAfterRun() {
    if (!m_playingStoredGame) return std::nullopt;
    m_playingStoredGame = false;
    if (savesKeptByAres()) return std::nullopt;
    try {
        return told(SaveKeeper::afterRun(QDateTime::currentDateTime()));
    } catch (...) {
        return backupFailed(std::current_exception());
    }
}

bool AppModel::restoreSaves(const QString& when, bool otherGame) {
    clearMessages();
    const SupportFolderLock lock = lockForChange();
    if (!lock) {
        apply(lockRefused(lock, Intent::Change));
        return false;
    }
    try {
        // 1. Which moment, and whose.
        if (savesKeptByAres())
            throw AppError(Texts::savesElsewhere(AresSavesSetting::find(locateAres()).folder));
        const auto game = SaveKeeper::storedGame();
        const auto backup = SaveBackup::find(when, game);
        if (!backup)
            throw AppError(when == SaveBackup::latest || SaveBackup::list().isEmpty()
                               ? Texts::noBackups
                               : Texts::noSuchBackup(when));
        if (game && backup->game != *game && !otherGame)
            throw AppError(
                Texts::anotherGamesBackup(backup->name, nameOf(backup->game), nameOf(*game)));
        // 2. What is there now becomes a moment first: a restore never loses the latest saves,
        //    and "latest" undoes it.
        const auto safety =
            SaveBackup::momentOfLive(QDateTime::currentDateTime(), SaveKeeper::liveGame());
        if (safety && !safety->leftOut.isEmpty())
            throw AppError(Texts::savesInUse(safety->leftOut.first()));
        // 3. The moment takes the place of the saves there; only then may the keep rule drop
        //    older moments. The saves beside the stored game are its own from now on.
        SaveBackup::restore(*backup);
        const SaveOwner::Header owner = game.value_or(backup->game);
        if (SaveOwner::recorded() != owner) SaveOwner::record(owner);
        SaveBackup::prune();
        QStringList notice;
        if (backup->state == SaveMoment::State::Fragment) {
            notice << Texts::fragmentRestored(backup->name, nameOf(backup->game));
        } else {
            notice << Texts::savesRestored(backup->name, nameOf(backup->game));
            if (!backup->leftOut.isEmpty()) notice << Texts::partialRestored(backup->leftOut);
        }
        if (safety && !safety->name.isEmpty() && safety->name != backup->name)
            notice << Texts::replacedSavesKept(safety->name);
        apply(CommandOutcome::told(notice.join(u' ')));
        return true;
    } catch (...) {
        apply(CommandOutcome::failed(std::current_exception(), Texts::stepRestoringSaves)
                  .untracked());
        return false;
    }
}
