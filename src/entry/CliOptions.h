#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks for. Service-address options are read separately
// (ServiceAddresses::resolve) because they apply to the window as well.
struct CliOptions {
    enum class Command { Window, Play, AddGame, CheckUpdate, Update, UseAres, Reset, Status };
    enum class OfferAnswer { Ask, UseExisting, Download };

    Command command = Command::Window;
    QString argument; // ROM, game file or emulator path, when the command takes one; the
                      // window's ROM to play
    OfferAnswer offerAnswer = OfferAnswer::Ask;
    std::optional<bool> fullscreen;
    bool yes = false;
    bool details = false;
    bool help = false;
    bool version = false;
    QString usageError; // non-empty: the arguments are not usable

    static CliOptions parse(const QStringList& arguments); // arguments without the program name
    static QString usage();
};
