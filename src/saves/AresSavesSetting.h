#pragma once

#include <QString>
#include <optional>

// Where ares keeps a game's saves: beside the ROM unless its settings.bml names a folder under
// Paths → Saves. ares reads the settings file beside its program first, then the one in the
// user's data folder ($XDG_DATA_HOME/ares on Linux, ~/Library/Application Support/ares on
// macOS).
namespace AresSavesSetting {

enum class Where {
    BesideGame, // Saves empty: ares's default
    Elsewhere,  // Saves names a folder
    Unknown,    // no settings file found, or one that cannot be read
};

struct Answer {
    Where where = Where::Unknown;
    QString folder;       // Elsewhere: the folder named
    QString settingsFile; // the file the answer comes from; empty when there is none
};

// `app`: the emulator in use (a bundle or a program file), when there is one.
Answer find(const std::optional<QString>& app);
// The Paths → Saves value of a settings.bml text; empty when not set.
QString savesValue(const QByteArray& bml);

} // namespace AresSavesSetting
