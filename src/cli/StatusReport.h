#pragma once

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
// The path of the "externalAresPath" setting when it exists but is set aside because that
// build cannot play Nintendo 64 games.
std::optional<QString> chosenWithoutCore();
// One compact JSON object: supportFolder, emulator {kind, path, version}, gameStored, fullscreen.
QString json(const AppModel& model);

} // namespace StatusReport
