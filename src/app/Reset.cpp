// Deleting everything that was downloaded and forgetting the player's own emulator.
#include "app/AppModel.h"

#include "app/Texts.h"
#include "install/Paths.h"
#include "platform/Settings.h"

#include <filesystem>

void AppModel::reset() {
    if (m_stage != Stage::Idle) return;
    // Work folders and parked failed copies are left alone on purpose.
    for (const QString& name :
         {Paths::aresName, Paths::aresOldName, Paths::aresNewName, Paths::gameFileName,
          Paths::versionFileName, Paths::partialDownloadsName}) {
        std::error_code ignored;
        std::filesystem::remove_all(Paths::inSupport(name).toStdString(), ignored);
    }
    Settings::removeExternalAresPath();
    clearMessages();
    refreshState();
    setNotice(Texts::resetDone);
}
