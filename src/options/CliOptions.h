#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks for. Service-address options are read separately
// (ServiceAddresses::resolve) because they apply to the window as well.
struct CliOptions {
    enum class Command {
        Window,
        Play,
        AddGame,
        CheckUpdate,
        Update,
        UseAres,
        Reset,
        Status,
        Saves
    };
    enum class OfferAnswer { Ask, UseExisting, Download };

    // With `help`, the command whose help is asked for (Window: the whole program's).
    Command command = Command::Window;
    QString argument; // ROM, game file or emulator path, when the command takes one; the
                      // window's ROM to play
    OfferAnswer offerAnswer = OfferAnswer::Ask;
    std::optional<bool> fullscreen;
    bool yes = false;
    bool savesToo = false;  // reset: the saves and their backups go as well
    bool restore = false;   // saves: put the backup named by `argument` back
    bool otherGame = false; // saves restore: also a backup of another game than the stored one
    bool details = false;
    bool help = false;
    QString helpTopic; // the command named after "help" or before "--help"; empty: the program
    bool version = false;
    bool quiet = false; // errors only: no stage names, notices or progress
    bool json = false;
    QString usageError; // non-empty: why the arguments are not usable, in one short line

    static CliOptions parse(const QStringList& arguments); // arguments without the program name
    static QStringList commandNames();
};
