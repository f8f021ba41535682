// Deleting everything that was downloaded and forgetting the player's own emulator.
#include "app/AppModel.h"

#include "app/Texts.h"
#include "install/Paths.h"
#include "install/Recovery.h"
#include "platform/Settings.h"

#include <filesystem>

void AppModel::reset() {
    if (m_stage != Stage::Idle) return;
    recover();
    for (const QString& name : {Paths::aresName, Paths::aresOldName, Paths::aresNewName,
                                Paths::gameFileName, Paths::versionFileName}) {
        std::error_code ignored;
        std::filesystem::remove_all(Paths::inSupport(name).toStdString(), ignored);
    }
    // Work folders of downloads and parked copies go too.
    for (const QString& path : Recovery::leftovers()) {
        std::error_code ignored;
        std::filesystem::remove_all(path.toStdString(), ignored);
    }
    Settings::removeExternalAresPath();
    clearMessages();
    refreshState();
    setNotice(Texts::resetDone);
}
