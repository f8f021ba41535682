// Playing a ROM the player picks or a later launch hands over, and adding a game file downloaded
// by hand. The window's open panel (or the command line) has chosen the file by the time these
// run.
#include "app/AppModel.h"

#include "app/Texts.h"
#include "game/GameDownloader.h"
#include "game/RomCheck.h"

void AppModel::openROMFile(const QString& location) {
    if (m_stage != Stage::Idle) return;
    clearMessages();
    try {
        RomCheck::validate(location, false);
    } catch (...) {
        apply(CommandOutcome::failed(std::current_exception(), Texts::stepCheckingRom).untracked());
        return;
    }
    start(location, true);
}

std::optional<QString> AppModel::playHandedROM(const QString& location) {
    if (m_stage != Stage::Idle) {
        const QString refusal = m_stage == Stage::Playing ? Texts::aresAlreadyRunning : Texts::busy;
        apply(CommandOutcome::told(refusal));
        return refusal;
    }
    openROMFile(location);
    // Refused at once (a ROM that fails its check, a support folder that is not free): the
    // launch that brought it is told, too.
    if (m_stage == Stage::Idle && m_errorMessage) return m_errorMessage;
    return std::nullopt;
}

void AppModel::addGameFile(const QString& location) {
    if (m_stage != Stage::Idle) return;
    const SupportFolderLock lock = lockForChange();
    if (!lock) {
        apply(lockRefused(lock, Intent::Change));
        return;
    }
    std::optional<QString> saves;
    try {
        RomCheck::validate(location, true);
        // The saves go over to the new game before it takes the old one's place: a switch that
        // cannot be made whole leaves both as they were.
        saves = keepSavesBeforeNewGame(location);
        GameDownloader::install(location, true);
    } catch (...) {
        // Earlier messages stay, so the window keeps offering the same ways out.
        apply(CommandOutcome::failed(std::current_exception(), Texts::stepAddingGame).untracked());
        return;
    }
    clearMessages();
    refreshState();
    apply(CommandOutcome::told(saves ? Texts::gameAdded + u' ' + *saves : Texts::gameAdded));
}
