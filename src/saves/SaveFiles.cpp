/*
 * Decides by name alone which files in the support folder are the stored game's saves, and lists
 * those present; backup, move and reset all build on this one test.
 */
#include "saves/SaveFiles.h"

#include "install/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace SaveFiles {

bool isSaveName(const QString& name) {
    // Cartridge memory, the Controller Pak, numbered save states and their undo files.
    static const QRegularExpression pattern(
        QStringLiteral("^Rivvet64\\.(eeprom|ram|flash|rtc|pak|bs[0-9]+|bsu|blu)$"));
    return pattern.match(name).hasMatch();
}

QStringList liveNames() {
    const QDir support(Paths::support());
    QStringList names;
    const auto filter = QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive;
    for (const QFileInfo& entry : support.entryInfoList({QStringLiteral("Rivvet64.*")}, filter)) {
        // The wildcard also lets through other files beginning with "Rivvet64.", so the strict
        // test decides.
        if (entry.isFile() && isSaveName(entry.fileName())) names << entry.fileName();
    }
    names.sort();
    return names;
}

QStringList live() {
    QStringList paths;
    for (const QString& name : liveNames())
        paths << Paths::inSupport(name);
    return paths;
}

} // namespace SaveFiles
