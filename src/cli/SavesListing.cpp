/*
 * Builds the listing of saves as plain lines, top to bottom: a remark on where Ares keeps saves,
 * the live files, then the backups. It only reads and returns text; printing is left to the
 * caller. The remark does not cut the listing short, so files and backups still follow when Ares
 * saves elsewhere.
 */
#include "cli/SavesListing.h"

#include "app/AppModel.h"
#include "app/ByteFormat.h"
#include "app/Texts.h"
#include "cli/CliTexts.h"
#include "install/Paths.h"
#include "saves/AresSavesSetting.h"
#include "saves/SaveBackup.h"
#include "saves/SaveFiles.h"

#include <QFileInfo>

namespace SavesListing {

QStringList lines(const AppModel& model) {
    QStringList lines;
    const auto where = AresSavesSetting::find(model.locateAres());
    if (where.where == AresSavesSetting::Where::Elsewhere)
        lines << Texts::savesElsewhere(where.folder);
    else if (where.where == AresSavesSetting::Where::Unknown)
        lines << CliTexts::savesCannotTell;

    lines << CliTexts::savesNow.arg(Paths::support());
    const QStringList live = SaveFiles::liveNames();
    // Sizes are read from disk at this moment; QFileInfo gives 0 for a file that vanished after
    // liveNames() ran.
    for (const QString& name : live)
        lines << CliTexts::savesFileLine.arg(
            name, ByteFormat::file(QFileInfo(Paths::inSupport(name)).size()));
    if (live.isEmpty()) lines << CliTexts::savesNone;

    lines << CliTexts::savesBackups.arg(SaveBackup::folder());
    const QList<SaveBackup::Backup> backups = SaveBackup::list();
    for (const SaveBackup::Backup& backup : backups) {
        QString line = CliTexts::savesBackupLine(
            backup.name, Texts::gameName(backup.game.title, backup.game.code), backup.files.size(),
            ByteFormat::file(backup.bytes()));
        // Being kept is independent of the state, so one line can carry this remark and one of the
        // two below, which exclude each other.
        if (backup.kept) line += CliTexts::savesBackupKept;
        if (backup.state == SaveMoment::State::Partial)
            line += CliTexts::savesBackupPartial(backup.leftOut);
        if (backup.state == SaveMoment::State::Fragment) line += CliTexts::savesBackupFragment;
        lines << line;
        for (const SaveBackup::File& file : backup.files)
            lines << CliTexts::savesBackupFileLine.arg(file.name, ByteFormat::file(file.bytes));
    }
    if (backups.isEmpty()) lines << CliTexts::savesNoBackups;
    return lines;
}

} // namespace SavesListing
