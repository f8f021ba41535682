#pragma once

#include "install/InstallTexts.h"
#include "install/release/ReleaseTag.h"
#include "platform/OutsideText.h"
#include "platform/PlatformText.h"

#include <QString>
#include <QStringList>

// The controller's sentences and step names, each written once. Tags and paths put into them
// come from a server or a file and are made one line there (OutsideText).
namespace Texts {

// The texts that name the machine, its file manager or its security settings, in both
// platforms' words. The constants further down that share their names take this build's column.
namespace Words {
inline const PlatformText startBlockedHint{
    QStringLiteral("If macOS blocked Ares, open System Settings, then Privacy and Security, "
                   "scroll down and click Open Anyway next to ares."),
    QStringLiteral("If Ares did not open, run it once from a terminal to see why.")};
inline const PlatformText runBlockedHint{
    QStringLiteral("If macOS blocked it, open System Settings, then Privacy and Security, and "
                   "click Open Anyway next to ares."),
    QStringLiteral("If Ares did not open, run it once from a terminal to see why.")};
inline const PlatformText externalOfferTitle{QStringLiteral("Ares is already on this Mac"),
                                             QStringLiteral("Ares is already on this computer")};
inline const PlatformText usingExistingAres{
    QStringLiteral("Using the Ares already on this Mac"),
    QStringLiteral("Using the Ares already on this computer")};
// A downloaded emulator that cannot run here, refused before it replaces anything.
inline const PlatformText& notAProgramKept = InstallTexts::notAProgramKept;
inline const PlatformText& notAProgramNothingInstalled = InstallTexts::notAProgramNothingInstalled;
inline const PlatformText showSupportFolder{QStringLiteral("Show in Finder"),
                                            QStringLiteral("Show in File Manager")};
// The About sheet: where the emulator comes from.
inline const PlatformText aresSource{
    QStringLiteral("It is downloaded from its official GitHub releases page."),
    QStringLiteral(
        "On this computer it is downloaded from a community AppImage build published on GitHub.")};
} // namespace Words

// Step names: they lead error details and the fallback sentence.
inline const QString stepGettingAres = QStringLiteral("Getting Ares");
inline const QString stepGettingGame = QStringLiteral("Getting the game");
inline const QString stepStartingAres = QStringLiteral("Starting Ares");
inline const QString stepCheckingRom = QStringLiteral("Checking the ROM");
inline const QString stepAddingGame = QStringLiteral("Adding the game file");
inline const QString stepCheckingUpdate = QStringLiteral("Checking for a newer Ares");
inline const QString stepUpdatingAres = QStringLiteral("Updating Ares");

// Stage labels, shown by the window and said by the command line; the two download stages go
// by their step names.
inline const QString stageStarting = QStringLiteral("Starting");
inline const QString stagePlaying = QStringLiteral("Playing...");

// Installing the emulator.
inline const QString notAProgramKept = Words::notAProgramKept.here();
inline const QString notAProgramNothingInstalled = Words::notAProgramNothingInstalled.here();

// Play flow.
inline const QString damagedGame = QStringLiteral(
    "The saved game file was damaged, so it was deleted. Press the button to download it again.");
inline const QString damagedGameKept =
    QStringLiteral("The saved game file is damaged and could not be deleted. Delete it yourself, "
                   "then press the button again.");
inline const QString nothingToLaunch = QStringLiteral("Ares or the game could not be found.");
inline const QString flowCancelled = QStringLiteral("Cancelled. Nothing was changed.");
inline const QString startBlockedHint = Words::startBlockedHint.here();

// Launch outcome.
inline QString stoppedRightAway(int status) {
    return QStringLiteral("Ares stopped right away (exit code %1).").arg(status);
}
inline const QString runBlockedHint = Words::runBlockedHint.here();
inline const QString rolledBack =
    QStringLiteral("The new Ares did not work, so the previous version was put back.");

// Game file commands.
inline const QString openRomTitle = QStringLiteral("Choose a Nintendo 64 game");
inline const QString openRomMessage = QStringLiteral("Pick a .z64 or .v64 ROM file.");
inline const QString addGameTitle = QStringLiteral("Choose Rivvet64.z64");
// The window's own open panel, where the desktop offers none.
inline const QString upFolder = QStringLiteral("Up a folder");
inline const QString fileNamePlaceholder = QStringLiteral("File name");
inline const QString fileListName = QStringLiteral("Files");
inline QString folderItem(const QString& name) {
    return QStringLiteral("%1, folder").arg(name);
}
inline QString noSuchFile(const QString& name) {
    return QStringLiteral("There is no file or folder called “%1” here.").arg(name);
}
inline const QString gameAdded = QStringLiteral("Game file added. Press the button to play.");

// Emulator update commands.
inline QString noNintendo64Core(const QString& path) {
    return QStringLiteral(
               "%1 cannot play Nintendo 64 games: this build of ares has no Nintendo 64 core.")
        .arg(OutsideText::oneLine(path));
}
inline QString noCoreTypeNames(const QString& program) {
    return QStringLiteral("%1 holds no type names of the Nintendo 64 core (N4ares10Nintendo64).")
        .arg(OutsideText::oneLine(program));
}
// The player's own copy, chosen without playing.
inline QString willUse(const QString& path) {
    return QStringLiteral("Cartwheel will use %1.").arg(OutsideText::oneLine(path));
}
inline const QString ownCopy =
    QStringLiteral("You are using your own copy of Ares, so update it yourself.");
inline QString newestVersion(const QString& version) {
    return QStringLiteral("Ares %1 is the newest version.").arg(ReleaseTag::shown(version));
}
inline QString updateInstalled(const QString& tag, bool oldCopyKept) {
    const QString installed = QStringLiteral("Ares %1 is installed.").arg(ReleaseTag::shown(tag));
    if (!oldCopyKept) return installed;
    return installed + QStringLiteral(" The old copy is kept until the new one has started once.");
}
inline const QString updateCancelled =
    QStringLiteral("Cancelled. Your current Ares was not changed.");

// The per-user settings.
inline const QString settingsNotSaved = QStringLiteral("Cartwheel could not save its settings.");

// Reset.
inline const QString resetDone =
    QStringLiteral("Everything was deleted. The next click downloads it again.");
inline const QString resetIncomplete =
    QStringLiteral("Some downloaded files could not be deleted.");
// Details: what keeps a reset from reaching the support folder.
inline QString fileInPlaceOfFolder(const QString& path) {
    return QStringLiteral("%1: a file is in the way where a folder should be.").arg(path);
}
inline const QString settingKept =
    QStringLiteral("The setting \u201CexternalAresPath\u201D couldn\u2019t be removed.");

// The player's saves.
inline QString savesMoved(const QString& backup) {
    return QStringLiteral("The saves of the previous game were moved to Saves backup/%1.")
        .arg(backup);
}
inline QString backupFailed(const QString& why) {
    return QStringLiteral("Your saves could not be backed up; they are still in place. %1")
        .arg(why);
}
// A launch refused; the details say why the move failed.
inline const QString savesNotMovedAside = QStringLiteral(
    "The saves beside the game belong to another game and could not be moved aside, so the game "
    "was not started: it would write over them.");
inline const QString noBackups = QStringLiteral("There is no backup of your saves yet.");
inline QString noSuchBackup(const QString& name) {
    return QStringLiteral("There is no backup called \u201C%1\u201D.").arg(name);
}
inline QString savesElsewhere(const QString& folder) {
    return QStringLiteral("Ares keeps the saves in %1, so Cartwheel backs up none.").arg(folder);
}
// A game as its cartridge header names it.
inline QString gameName(const QString& title, const QString& code) {
    if (title.isEmpty() && code.isEmpty()) return QStringLiteral("a game without a name");
    if (code.isEmpty() || title.isEmpty()) return title + code;
    return QStringLiteral("%1 (%2)").arg(title, code);
}
inline QString savesBroughtBack(const QString& game, const QString& backup) {
    return QStringLiteral("The saves of %1 from Saves backup/%2 were put back beside it.")
        .arg(game, backup);
}
inline QString savesInUse(const QString& file) {
    return QStringLiteral("%1 kept changing while Cartwheel copied it, so another program is "
                          "writing it and nothing was changed. Quit that program (an Ares "
                          "started outside Cartwheel), then try again.")
        .arg(file);
}
inline QString backupLacks(const QString& backup, const QStringList& files) {
    return QStringLiteral("The backup %1 lacks %2: it kept changing while it was copied, so "
                          "another program may be writing it.")
        .arg(backup, files.join(QStringLiteral(", ")));
}
inline QString savesRestored(const QString& backup, const QString& game) {
    return QStringLiteral("The saves of %1 from %2 were put back.").arg(game, backup);
}
inline QString partialRestored(const QStringList& files) {
    return QStringLiteral("That backup lacks %1, which kept changing while it was made; it was "
                          "left as it was.")
        .arg(files.join(QStringLiteral(", ")));
}
inline QString fragmentRestored(const QString& backup, const QString& game) {
    return QStringLiteral("The files of %1, a partial backup of %2 made by an older Cartwheel, "
                          "were laid over the saves there; the files it does not hold were left "
                          "as they were.")
        .arg(backup, game);
}
inline QString replacedSavesKept(const QString& backup) {
    return QStringLiteral("The files they replaced are in Saves backup/%1.").arg(backup);
}
inline QString anotherGamesBackup(const QString& backup, const QString& its,
                                  const QString& stored) {
    return QStringLiteral("%1 holds the saves of %2, not of %3, the game stored now, so nothing "
                          "was put back.")
        .arg(backup, its, stored);
}
inline const QString stepRestoringSaves = QStringLiteral("Restoring the saves");

// One process at a time on the support folder.
inline const QString busy = QStringLiteral(
    "Cartwheel is busy in another window or command. Wait for it to finish, then try again.");
inline const QString aresRunning = QStringLiteral("Ares is running. Quit it, then try again.");
inline const QString aresAlreadyRunning =
    QStringLiteral("Ares is already running. Quit it before you start another game.");
// Details of the two: the emulator that Cartwheel started and that still runs.
inline QString aresRunningAs(qint64 pid) {
    return QStringLiteral("Ares runs as process %1, started by Cartwheel.").arg(pid);
}
inline const QString lockFailed =
    QStringLiteral("Cartwheel could not create its lock file, so nothing was changed.");
// Details: `holder` names the process, or is empty when the lock file says nothing about it.
inline QString lockHeld(const QString& file, const QString& holder) {
    return holder.isEmpty() ? QStringLiteral("%1 is held by another process.").arg(file)
                            : QStringLiteral("%1 is held by process %2.").arg(file, holder);
}
inline QString lockFolderNotMade(const QString& folder) {
    return QStringLiteral("The folder %1 could not be created.").arg(folder);
}
inline QString lockNotWritten(const QString& file) {
    return QStringLiteral("The lock file %1 could not be written.").arg(file);
}

// A later launch of the window, on its standard error.
inline const QString windowDidNotAnswer =
    QStringLiteral("Cartwheel is already open, but its window did not answer.");
// Neither HOME nor the account names a home folder, where everything of ours is kept.
inline const QString noHomeFolder =
    QStringLiteral("Cartwheel cannot find your home folder. Set HOME to it and try again.");
// The window asked for where no display can be used.
inline const QString noDisplay =
    QStringLiteral("Cartwheel's window needs a display. In a terminal, use 'cartwheel play' (see "
                   "'cartwheel --help').");

// The three questions the controller raises.
inline const QString externalOfferTitle = Words::externalOfferTitle.here();
inline QString externalOfferMessage(const QString& path) {
    return QStringLiteral("Found %1. Use it instead of downloading about 80 MB?")
        .arg(OutsideText::oneLine(path));
}
inline const QString updateOfferTitle = QStringLiteral("A newer Ares is available");
inline QString updateOfferMessage(const QString& tag, bool currentCopyKept) {
    const QString offer =
        QStringLiteral("Version %1 can be downloaded.").arg(ReleaseTag::shown(tag));
    if (!currentCopyKept) return offer;
    return offer + QStringLiteral(" Your current copy is kept until the new one works.");
}
inline const QString resetTitle = QStringLiteral("Reset everything?");
inline const QString resetMessage = QStringLiteral(
    "This deletes the downloaded Ares emulator and the game. The next click downloads them again.");

// The footer.
inline const QString showSupportFolder = Words::showSupportFolder.here();
// No file viewer could be asked to show the support folder.
inline QString supportFolderNotShown(const QString& path) {
    return QStringLiteral("No file manager could show the folder. It is %1").arg(path) +
           (path.endsWith(u'.') ? QString() : QStringLiteral("."));
}
inline const QString usingExistingAres = Words::usingExistingAres.here();
// The About sheet.
inline const QString aresSource = Words::aresSource.here();

// The window's own words, as its parts show them from the top of the page down.
inline const QString windowTitle = QStringLiteral("Cartwheel");
inline const QString robotEmblem = QStringLiteral("Robot emblem");
inline const QString gameTitle = QStringLiteral("Rivvet!64");
inline const QString gameDescription =
    QStringLiteral("A free 3D platformer for the Nintendo 64, made for the 2025 Quillon Game Jam. "
                   "Plays in the Ares emulator.");
// The main button while nothing runs (else it shows the stage), and its hint before set-up.
inline const QString play = QStringLiteral("Play");
inline const QString setUpAndPlay = QStringLiteral("Set up and Play");
inline const QString setUpHint = QStringLiteral(
    "Downloads the Ares emulator (about 80 MB) and the game (about 16 MB). Once only.");
// Cancel of the running work, of a question and of the window's own open panel.
inline const QString cancel = QStringLiteral("Cancel");
inline const QString showDetails = QStringLiteral("Show Details");
inline const QString errorDetails = QStringLiteral("Error details");
inline const QString openDownloadPage = QStringLiteral("Open the download page");
inline const QString haveGameFile = QStringLiteral("I already have the file");
inline const QString openRom = QStringLiteral("Open a ROM file (.z64 / .v64)...");
inline const QString controlsTitle = QStringLiteral("Controls");
inline const QStringList controlLines{
    QStringLiteral("A: jump. Press A against a wall to wall jump."),
    QStringLiteral("C-Up / C-Down: change camera distance."),
    QStringLiteral("Torso: hold A for double and triple jumps."),
    QStringLiteral("Arms: B spin attack; spin in the air to hover."),
    QStringLiteral("Fullbody: Z crouch; Z + C-Left kick.")};
inline const QString controlsAdvice = QStringLiteral(
    "Ares does not come with preset keyboard keys. In Ares, open Settings, then Input, to assign "
    "keys to the N64 buttons once. A USB or Bluetooth game controller works too: map it in the "
    "same place.");
inline const QString fullscreen = QStringLiteral("Fullscreen");
inline const QString checkForUpdate = QStringLiteral("Check for a newer Ares");
inline const QString resetLink = QStringLiteral("Reset");
inline const QString aboutLink = QStringLiteral("About");
// The footer's line of the emulator copy in use.
inline QString aresVersionLine(const QString& tag) {
    return QStringLiteral("Ares %1").arg(ReleaseTag::shown(tag));
}
inline const QString aboutTitle = QStringLiteral("About Cartwheel");
inline const QString aboutGame = QStringLiteral(
    "Rivvet!64 belongs to its authors (Larkfield, made for the Quillon Game Jam). This app does "
    "not contain the game. It only downloads it from their official page, and you can get it "
    "there yourself:");
// `site` names the emulator's site as its link shows it.
inline QString aboutAres(const QString& site) {
    return QStringLiteral("Ares is an open source emulator (ISC license) from %1. ").arg(site) +
           aresSource;
}
inline const QString aresLicenseTitle = QStringLiteral("Ares license");
inline const QString closeSheet = QStringLiteral("Close");
// The questions' answers.
inline const QString useThatOne = QStringLiteral("Use that one");
inline const QString downloadAres = QStringLiteral("Download Ares");
inline const QString updateAnswer = QStringLiteral("Update");
inline const QString notNow = QStringLiteral("Not now");
inline const QString deleteEverything = QStringLiteral("Delete");
// The window's own open panel.
inline const QString openFile = QStringLiteral("Open");
// The one button of the window that says why Cartwheel cannot start.
inline const QString quit = QStringLiteral("Quit");

} // namespace Texts
