/*
 * Holds the wording the command line prints, as shared constants and three small functions that
 * choose between singular and plural or join a list. Texts with markers from %1 to %4 are
 * templates: the caller fills them with QString::arg, and its arguments must match the markers in
 * number and order. Fragments that start with a space or a comma continue a finished line, as in
 * SavesListing::lines. A constant built from another one has to stand below it.
 */
#pragma once

#include <QString>
#include <QStringList>

// Words only the command line uses.
namespace CliTexts {

inline const QString offerHint =
    QStringLiteral("Run again with --use-existing to use it, or with --download to download Ares.");
// Ends in a space and without a line break because Console::ask adds none, so the answer is typed
// on the same line. ask() trims what it reads: a bare Return arrives as an empty string, which
// this text promises to take as "use that one", while an ended input arrives as no value at all.
inline const QString offerPrompt =
    QStringLiteral("[u] Use that one, [d] Download Ares, [c] Cancel (Return: use that one): ");
inline const QString offerAskAgain =
    QStringLiteral("Type u, d or c, or press Return to use that one.");
inline const QString resetPrompt = QStringLiteral("Delete? [y/N] ");
inline const QString resetAskAgain =
    QStringLiteral("Type y or yes to delete; n, no or Return keeps everything.");
// A first play cancelled once the emulator was in place: that much was changed.
inline const QString cancelledAfterAresInstalled =
    QStringLiteral("Cancelled. Ares was installed; the game was not downloaded.");

// The controller's sentences that speak of clicking or pressing, as the command line says
// them: what to type instead.
inline const QString resetQuestion =
    QStringLiteral("This deletes the downloaded Ares emulator and the game. The next 'cartwheel "
                   "play' downloads them again.");
inline const QString resetDone =
    QStringLiteral("Everything was deleted. The next 'cartwheel play' downloads it again.");
inline const QString gameAdded = QStringLiteral("Game file added. Run 'cartwheel play' to play.");
inline const QString damagedGame =
    QStringLiteral("The saved game file was damaged, so it was deleted. Run 'cartwheel play' to "
                   "download it again.");
inline const QString damagedGameKept =
    QStringLiteral("The saved game file is damaged and could not be deleted. Delete it yourself, "
                   "then run 'cartwheel play' again.");
inline const QString nothingDeleted = QStringLiteral("Nothing was deleted.");
// A terminal sends the SIGINT of Ctrl-C to its foreground process group only. Ares sits in another
// group, so the key press reaches this program but not the emulator, and the player has to be told
// why it stays open.
inline const QString aresStillRuns =
    QStringLiteral("Ares is still running: it has a process group of its own, so Ctrl-C does not "
                   "stop it. Quit it in Ares.");
inline const QString resetNeedsYes =
    nothingDeleted + QStringLiteral(" Run \"cartwheel reset --yes\" to delete everything.");
inline const QString statusSupport = QStringLiteral("Support folder: %1");
inline const QString statusEmulator = QStringLiteral("Emulator: %1");
inline const QString statusNoEmulator = QStringLiteral("Emulator: none");
// Still says "none", because a copy that was merely found is not in use until the player chooses
// it; the command in brackets does that. StatusReport::emulator gives such a copy the kind
// "found".
inline const QString statusFoundExisting =
    QStringLiteral("Emulator: none (found %1; cartwheel play --use-existing uses it)");
inline const QString statusOwnCopy = QStringLiteral(" (your own copy)");
inline const QString statusFoundWithoutCore =
    QStringLiteral("Emulator: none (found %1, which cannot play Nintendo 64 games)");
inline const QString statusChosenWithoutCore =
    QStringLiteral("Not used: %1 (chosen, but it cannot play Nintendo 64 games)");
inline const QString statusVersion = QStringLiteral("Version: %1");
inline const QString statusGame = QStringLiteral("Game: %1");
inline const QString stored = QStringLiteral("stored");
inline const QString notStored = QStringLiteral("not stored");
// Builds the count first, then the whole line. Three files of a game X without a backup give
// "Saves: 3 files of X, no backup yet"; zero gives "0 files" and leaves the game out even if a
// name was passed. An empty lastBackup means there is none.
inline QString statusSaves(qsizetype files, const QString& game, const QString& lastBackup) {
    QString count = files == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(files);
    if (files > 0 && !game.isEmpty()) count += QStringLiteral(" of %1").arg(game);
    // Both values go into one arg() call, which replaces the markers in a single pass. With two
    // chained calls, a "%2" inside a game's title would be taken for the marker of the backup
    // time.
    return lastBackup.isEmpty()
               ? QStringLiteral("Saves: %1, no backup yet").arg(count)
               : QStringLiteral("Saves: %1, last backup %2").arg(count, lastBackup);
}
// StatusReport::savesLine appends this to a finished statusSaves line, hence the leading space and
// the brackets.
inline const QString statusSavesUnknown =
    QStringLiteral(" (Cartwheel cannot tell whether Ares keeps them elsewhere)");
inline const QString statusSavesElsewhere =
    QStringLiteral("Saves: kept by Ares in %1, so Cartwheel backs up none");
inline const QString statusFullscreen = QStringLiteral("Fullscreen: %1");
// Whether the release lookup sends the player's GitHub token; never the token itself.
inline const QString statusTokenNone = QStringLiteral("GitHub token: none");
// StatusReport::tokenLine puts the variable's name in %1 and the bare host in %2. The token's
// value must not be passed to these templates, since the result is meant for display.
inline const QString statusTokenInUse =
    QStringLiteral("GitHub token: in use, from %1 (sent to %2 only)");
// Here %2 gets the whole address rather than the bare host, so a difference in scheme or port
// stays visible too.
inline const QString statusTokenOtherHost =
    QStringLiteral("GitHub token: %1 is set but not used (the GitHub API address is not %2)");
inline const QString statusTokenUnusable =
    QStringLiteral("GitHub token: %1 is set but not used (it holds spaces or control characters)");
inline const QString on = QStringLiteral("on");
inline const QString off = QStringLiteral("off");

// Reset and the saves.
inline const QString savesKept = QStringLiteral("Your saves were kept in %1.");
// Names the saves and warns that they cannot be fetched again, unlike resetQuestion, which speaks
// only of things the next play downloads.
inline const QString resetSavesTooMessage =
    QStringLiteral("This deletes the downloaded Ares emulator, the game, and your saves with their "
                   "backups. Saves cannot be downloaded again.");

// `cartwheel saves`.
inline const QString savesNow = QStringLiteral("Save files now, in %1:");
inline const QString savesNone = QStringLiteral("  none");
inline const QString savesFileLine = QStringLiteral("  %1  %2");
inline const QString savesBackups = QStringLiteral("Backups, newest first, in %1:");
inline const QString savesNoBackups = QStringLiteral("  none yet");
// Takes its values as finished text, apart from the file count, which decides between "1 file" and
// the plural. Name N, game G, two files and size S give "N  G, 2 files, S" after the indent. The
// line has no closing punctuation, since SavesListing::lines may append the remarks below.
inline QString savesBackupLine(const QString& name, const QString& game, qsizetype files,
                               const QString& size) {
    const QString count =
        files == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(files);
    // One arg() call with four strings fills the markers in a single pass, so a percent sign and
    // digit in a game's name stay as they are.
    return QStringLiteral("  %1  %2, %3, %4").arg(name, game, count, size);
}
// What follows a backup's line when it is not an ordinary whole moment.
inline const QString savesBackupKept = QStringLiteral(", moved aside, kept for good");
// Joins the missing names with commas: a and b give ", partial: lacks a, b". It is meant for a
// list with at least one name, as an empty one would leave nothing after "lacks".
inline QString savesBackupPartial(const QStringList& files) {
    return QStringLiteral(", partial: lacks %1").arg(files.join(QStringLiteral(", ")));
}
inline const QString savesBackupFragment =
    QStringLiteral(", partial backup from an older Cartwheel");
inline const QString savesBackupFileLine = QStringLiteral("      %1  %2");
inline const QString savesRestoreHint =
    QStringLiteral("Run 'cartwheel saves restore NAME' or 'cartwheel saves restore latest' to put "
                   "a backup back.");
inline const QString savesCannotTell =
    QStringLiteral("Cartwheel cannot tell whether Ares keeps saves elsewhere: it found no "
                   "settings.bml it could read.");

inline const QString versionLine = QStringLiteral("Cartwheel %1");

// Progress on a terminal.
inline const QString percent = QStringLiteral("%1%");
// Time left in three sizes; hoursLeft drops the seconds. The templates do no arithmetic, so the
// caller splits the time: 125 seconds must arrive at minutesLeft as 2 and 5 to read "2 min 5 s
// left".
inline const QString secondsLeft = QStringLiteral("%1 s left");
inline const QString minutesLeft = QStringLiteral("%1 min %2 s left");
inline const QString hoursLeft = QStringLiteral("%1 h %2 min left");

// Help: the whole program, then one text per command.
inline const QString helpGeneral = QStringLiteral(
    "Usage: cartwheel [COMMAND] [OPTIONS]\n"
    "       cartwheel ROM\n"
    "Without a command the window opens; with a ROM file it opens and plays that\n"
    "file.\n"
    "\n"
    "Commands:\n"
    "  play [ROM]         play the game, or the ROM given\n"
    "  add-game FILE      store a game file downloaded by hand\n"
    "  check-update       look for a newer Ares\n"
    "  update             install a newer Ares when there is one\n"
    "  use-ares PATH      use an Ares application that is already installed\n"
    "  reset --yes        delete everything that was downloaded (your saves stay)\n"
    "  status [--json]    show what is installed\n"
    "  saves [restore]    list the backups of your saves, or put one back\n"
    "  help [COMMAND]     show the help of a command\n"
    "\n"
    "Options:\n"
    "  --fullscreen, --no-fullscreen\n"
    "                     start Ares in full screen or not (remembered)\n"
    "  --details          print the technical details of an error too\n"
    "  -q, --quiet        print only errors: no stages, notices or progress\n"
    "  --github-api URL   GitHub API address (env CARTWHEEL_GITHUB_API)\n"
    "  --game-page URL    the game's store page (env CARTWHEEL_GAME_PAGE)\n"
    "  --ares-site URL    the emulator's web site (env CARTWHEEL_ARES_SITE)\n"
    "  --linux-releases OWNER/NAME\n"
    "                     GitHub repository of the Linux build of Ares\n"
    "                     (env CARTWHEEL_LINUX_RELEASES)\n"
    "  -h, --help         show this help; 'cartwheel COMMAND --help' shows the help\n"
    "                     of a command\n"
    "  -V, --version      show the version\n"
    "\n"
    "Exit status: 0 success, 1 error or failed run, 2 usage error, 130 interrupted.");

// The help texts break their own lines below 80 columns and end without a newline, because
// Console::out adds one. On a narrower terminal Console wraps them again at spaces.
inline const QString helpPlay =
    QStringLiteral("Usage: cartwheel play [ROM] [--use-existing | --download] [OPTIONS]\n"
                   "Plays the game, after downloading Ares and the game when they are missing.\n"
                   "With ROM, plays that file instead and stores nothing.\n"
                   "\n"
                   "  --use-existing     use the Ares that is already installed, without asking\n"
                   "  --download         download Ares even though one is already installed\n"
                   "  --fullscreen, --no-fullscreen\n"
                   "                     start Ares in full screen or not (remembered)\n"
                   "\n"
                   "Ctrl-C cancels a download; a running Ares is left running.");
inline const QString helpAddGame =
    QStringLiteral("Usage: cartwheel add-game FILE [OPTIONS]\n"
                   "Checks a game file downloaded by hand and stores it as the game.");
inline const QString helpCheckUpdate =
    QStringLiteral("Usage: cartwheel check-update [OPTIONS]\n"
                   "Tells whether a newer Ares can be downloaded. Changes nothing.");
inline const QString helpUpdate =
    QStringLiteral("Usage: cartwheel update [OPTIONS]\n"
                   "Installs a newer Ares when there is one. The current copy is kept until the\n"
                   "new one has started once.");
inline const QString helpUseAres =
    QStringLiteral("Usage: cartwheel use-ares PATH [OPTIONS]\n"
                   "Uses the Ares application at PATH from now on instead of downloading one.");
inline const QString helpReset =
    QStringLiteral("Usage: cartwheel reset [--yes] [--saves-too] [OPTIONS]\n"
                   "Deletes the downloaded Ares and the game, and forgets an Ares chosen with\n"
                   "use-ares. Your saves and their backups stay. Asks first on a terminal;\n"
                   "elsewhere it needs --yes.\n"
                   "\n"
                   "  -y, --yes          delete without asking\n"
                   "  --saves-too        delete your saves and their backups as well");
inline const QString helpStatus =
    QStringLiteral("Usage: cartwheel status [--json] [OPTIONS]\n"
                   "Shows the support folder, the emulator, whether the game is stored, the saves\n"
                   "and their last backup, and the full-screen setting.\n"
                   "\n"
                   "  --json             one JSON object with the keys supportFolder, emulator\n"
                   "                     (kind, path, version), gameStored, saves (files,\n"
                   "                     game, lastBackup) and fullscreen");
// The limits of 20 backups, 7 days and 500 MB are plain words here, not taken from constants, so a
// change to how backups are pruned has to be repeated in this text.
inline const QString helpSaves = QStringLiteral(
    "Usage: cartwheel saves [restore WHEN [--other-game]] [OPTIONS]\n"
    "Lists the save files of the game and their backups in \"Saves backup\" in the\n"
    "support folder, each backup with the game it belongs to. A backup holds every\n"
    "save file of the game as it was; one is made before each game, when a game\n"
    "ends, and before the game file is replaced or deleted. Per game the 20 newest\n"
    "and the newest of each of the last 7 days with one are kept, and no more than\n"
    "500 MB in all.\n"
    "\n"
    "  restore WHEN       put back exactly the backup called WHEN (as listed, or\n"
    "                     latest: the stored game's newest), after making a backup\n"
    "                     of the save files there now; refused while Ares runs\n"
    "  --other-game       restore a backup of another game than the stored one");
inline const QString helpHelp = QStringLiteral("Usage: cartwheel help [COMMAND]\n"
                                               "Shows the help of the program, or of one command.");
// The end of every command's help.
inline const QString helpCommon =
    QStringLiteral("\n"
                   "Every command also takes --details, -q/--quiet and the address options; see\n"
                   "'cartwheel --help'.");

} // namespace CliTexts
