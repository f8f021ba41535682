// Keeping the player's saves: backups around every launch and change of the stored game, and
// putting a backup back.
#include "app/AppModel.h"

#include "app/Texts.h"
#include "errors/AppError.h"
#include "errors/FriendlyError.h"
#include "saves/AresSavesSetting.h"
#include "saves/SaveBackup.h"
#include "saves/SaveKeeper.h"

#include <QDateTime>

// An ares set up to keep saves in a folder of its own leaves nothing here to back up.
bool AppModel::savesKeptByAres() const {
    return AresSavesSetting::find(locateAres()).where == AresSavesSetting::Where::Elsewhere;
}

void AppModel::saveBackupFailed(const std::exception_ptr& error) {
    setNotice(Texts::backupFailed(FriendlyError::describe(error)));
}

void AppModel::keepSavesBeforeChange() {
    if (savesKeptByAres()) return;
    try {
        SaveKeeper::beforeChange(QDateTime::currentDateTime());
    } catch (...) {
        saveBackupFailed(std::current_exception());
    }
}

void AppModel::keepSavesBeforeLaunch(bool storedGame) {
    // A game the player picked keeps its saves beside that file, in the player's own folder.
    m_playingStoredGame = storedGame;
    if (!storedGame || savesKeptByAres()) return;
    try {
        if (const auto moved = SaveKeeper::beforeLaunch(QDateTime::currentDateTime()))
            setNotice(Texts::savesMoved(*moved));
    } catch (...) {
        // A backup that fails only leaves the saves without a newer copy; saves of another game
        // that stay in place would be written over by this one.
        if (SaveKeeper::anotherGamesSaves())
            throw AppError(Texts::savesNotMovedAside,
                           FriendlyError::describe(std::current_exception()));
        saveBackupFailed(std::current_exception());
    }
}

std::optional<QString> AppModel::keepSavesAfterNewGame() {
    if (savesKeptByAres()) return std::nullopt;
    try {
        return SaveKeeper::afterNewGame(QDateTime::currentDateTime());
    } catch (...) {
        saveBackupFailed(std::current_exception());
        return std::nullopt;
    }
}

void AppModel::keepSavesAfterRun() {
    if (!m_playingStoredGame) return;
    m_playingStoredGame = false;
    if (savesKeptByAres()) return;
    try {
        SaveKeeper::afterRun(QDateTime::currentDateTime());
    } catch (...) {
        saveBackupFailed(std::current_exception());
    }
}

bool AppModel::restoreSaves(const QString& when) {
    clearMessages();
    const SupportFolderLock lock = lockForChange();
    if (!lock) return false;
    try {
        // 1. Which backup.
        if (savesKeptByAres())
            throw AppError(Texts::savesElsewhere(AresSavesSetting::find(locateAres()).folder));
        const auto backup = SaveBackup::find(when);
        if (!backup)
            throw AppError(when == SaveBackup::latest || SaveBackup::list().isEmpty()
                               ? Texts::noBackups
                               : Texts::noSuchBackup(when));
        // 2. What is there now is kept first: a restore never loses the latest saves.
        const auto kept = SaveBackup::backUpChanged(QDateTime::currentDateTime());
        // 3. The backup's files take their places; only then may the keep rule drop older ones.
        SaveBackup::restore(*backup);
        SaveBackup::prune();
        QString notice = Texts::savesRestored(backup->name);
        if (kept) notice += u' ' + Texts::replacedSavesKept(*kept);
        setNotice(notice);
        return true;
    } catch (...) {
        showError(std::current_exception(), Texts::stepRestoringSaves);
        return false;
    }
}
