#pragma once

#include "install/release/ApiAccess.h"
#include "saves/AresSavesSetting.h"
#include "saves/SaveOwner.h"

#include <QDateTime>
#include <QString>
#include <optional>

class AppModel;

// What `cartwheel status` reports, gathered once for both its plain and its JSON form.
namespace StatusReport {

struct Emulator {
    // "managed": our own download in the support folder; "chosen": the player's own copy;
    // "found": a copy that play would offer but nobody chose yet; "none".
    QString kind;
    std::optional<QString> path;
    std::optional<QString> version;
};

Emulator emulator(const AppModel& model);

struct Saves {
    AresSavesSetting::Answer where;        // where the emulator in use keeps them
    qsizetype files = 0;                   // save files beside the stored game
    std::optional<SaveOwner::Header> game; // whose they are, when there are any
    std::optional<QDateTime> lastBackup;
};

Saves saves(const AppModel& model);
// The plain form's "Saves: …" line.
QString savesLine(const Saves& saves);
// ISO 8601 with the local offset, as "lastBackup" gives it.
QString isoTime(const QDateTime& time);
// The path of the "externalAresPath" setting when it exists but is set aside because that
// build cannot play Nintendo 64 games.
std::optional<QString> chosenWithoutCore();
// The plain form's "GitHub token: …" line: whether one is sent, and where it came from.
QString tokenLine(const ApiAccess& access);

// One compact JSON object: supportFolder, emulator {kind, path, version}, gameStored,
// saves {files, game {title, code} or null, lastBackup}, fullscreen, githubToken (the variable
// of a token in use, or null).
QString json(const AppModel& model);

} // namespace StatusReport
