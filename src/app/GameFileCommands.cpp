// Playing a ROM the player picks, and adding a game file downloaded by hand.
#include "app/AppModel.h"

#include "app/Texts.h"
#include "game/GameDownloader.h"
#include "game/RomCheck.h"
#include "platform/FilePicker.h"

void AppModel::openROM() {
    if (m_stage != Stage::Idle || !m_picker) return;
    const auto location = m_picker->chooseFile(
        {Texts::openRomTitle,
         Texts::openRomMessage,
         {QStringLiteral("z64"), QStringLiteral("v64"), QStringLiteral("n64")}});
    if (!location) return;
    openROMFile(*location);
}

void AppModel::openROMFile(const QString& location) {
    if (m_stage != Stage::Idle) return;
    clearMessages();
    try {
        RomCheck::validate(location, false);
    } catch (...) {
        showError(std::current_exception(), Texts::stepCheckingRom);
        return;
    }
    start(location, true);
}

void AppModel::chooseExistingGameFile() {
    if (m_stage != Stage::Idle || !m_picker) return;
    const auto location = m_picker->chooseFile({Texts::addGameTitle, QString(), {}});
    if (!location) return;
    // Taken once the panel has answered: an open panel must not keep other processes waiting.
    const SupportFolderLock lock = lockForChange();
    if (!lock) return;
    try {
        RomCheck::validate(*location, true);
        keepSavesBeforeChange();
        GameDownloader::install(*location, true);
    } catch (...) {
        // Earlier messages stay, so the window keeps offering the same ways out.
        showError(std::current_exception(), Texts::stepAddingGame);
        return;
    }
    clearMessages();
    refreshState();
    setNotice(Texts::gameAdded);
    if (const auto moved = keepSavesAfterNewGame()) setNotice(Texts::gameAddedSavesMoved(*moved));
}
