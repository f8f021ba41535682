/*
 * Parses the command line in two stages. The loop in parse() sorts the arguments into options,
 * which set fields at once, and positionals, which are collected; afterwards the first positional
 * is resolved to a command or a ROM file and the rest are checked against it. Problems are not
 * thrown but left in usageError, which a later problem may overwrite, so callers must look at it
 * before using the other fields.
 */
#include "entry/CliOptions.h"

#include "platform/ServiceAddresses.h"

#include <QFileInfo>
#include <QHash>

namespace {

using Command = CliOptions::Command;

// Names match exactly, including case. Window has no name here: it is reached by giving no command
// or only a file.
const QHash<QString, Command> kCommands{{QStringLiteral("play"), Command::Play},
                                        {QStringLiteral("add-game"), Command::AddGame},
                                        {QStringLiteral("check-update"), Command::CheckUpdate},
                                        {QStringLiteral("update"), Command::Update},
                                        {QStringLiteral("use-ares"), Command::UseAres},
                                        {QStringLiteral("reset"), Command::Reset},
                                        {QStringLiteral("status"), Command::Status}};

// Known here so that they and their values are not taken for unknown options or positionals;
// parse() stores none of the values.
const QStringList kAddressOptions{QStringLiteral("--github-api"), QStringLiteral("--game-page"),
                                  QStringLiteral("--ares-site"),
                                  QStringLiteral("--linux-releases")};
const QString kRepositoryOption = QStringLiteral("--linux-releases");

// Writes only on a bad value, so an error noted earlier survives a good one.
void noteRepositoryProblem(CliOptions& o, const QString& value) {
    if (ServiceAddresses::isRepositoryName(value)) return;
    o.usageError = QStringLiteral("%1 needs OWNER/NAME of a GitHub repository, not \"%2\".")
                       .arg(kRepositoryOption, value);
}

// Qt's own options (QGuiApplication reads them from the same arguments): left for Qt.
const QStringList kQtOptionsWithValue{
    QStringLiteral("-platform"),      QStringLiteral("-platformpluginpath"),
    QStringLiteral("-platformtheme"), QStringLiteral("-plugin"),
    QStringLiteral("-style"),         QStringLiteral("-stylesheet"),
    QStringLiteral("-session"),       QStringLiteral("-display"),
    QStringLiteral("-geometry"),      QStringLiteral("-qwindowgeometry"),
    QStringLiteral("-qwindowicon"),   QStringLiteral("-qwindowtitle"),
    QStringLiteral("-title"),         QStringLiteral("-name")};
// These stand alone, so parse() skips just the flag and not the argument after it.
const QStringList kQtFlags{QStringLiteral("-reverse"), QStringLiteral("-nograb"),
                           QStringLiteral("-dograb"), QStringLiteral("-sync"),
                           QStringLiteral("-widgetcount")};

// The commands that cannot do without a path; for play it is optional.
bool takesPath(Command c) {
    return c == Command::AddGame || c == Command::UseAres;
}

} // namespace

CliOptions CliOptions::parse(const QStringList& arguments) {
    CliOptions o;
    QStringList positional;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (optionsEnded) {
            positional << arg;
        } else if (arg == QStringLiteral("--")) {
            // Only option reading ends here: the first positional is still the command, so
            // "add-game -- -x.z64" stores "-x.z64" as the path.
            optionsEnded = true; // a path may start with "-"
        } else if (kAddressOptions.contains(arg)) {
            // Stepping onto the value here keeps the loop from reading it as a positional. The
            // value is taken whatever it looks like, even with a leading dash.
            if (++i >= arguments.size())
                o.usageError = arg + QStringLiteral(" needs an address.");
            else if (arg == kRepositoryOption)
                noteRepositoryProblem(o, arguments.at(i));
        } else if (arg.startsWith(kRepositoryOption + u'=')) {
            // The + 1 skips the equals sign: the option has 16 characters, so the value of
            // "--linux-releases=a/b" starts at 17. This branch must stand before the general one
            // below, which accepts any value unchecked.
            noteRepositoryProblem(o, arg.mid(kRepositoryOption.size() + 1));
        } else if (std::any_of(kAddressOptions.begin(), kAddressOptions.end(),
                               [&](const QString& opt) { return arg.startsWith(opt + u'='); })) {
        } else if (arg == QStringLiteral("--fullscreen")) {
            o.fullscreen = true;
        } else if (arg == QStringLiteral("--no-fullscreen")) {
            // The last of the two switches wins; with neither, the optional stays empty, which is
            // different from false.
            o.fullscreen = false;
        } else if (arg == QStringLiteral("--details")) {
            o.details = true;
        } else if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            o.help = true;
        } else if (arg == QStringLiteral("--version")) {
            o.version = true;
        } else if (arg == QStringLiteral("--use-existing") || arg == QStringLiteral("--download")) {
            const auto answer = arg == QStringLiteral("--download") ? OfferAnswer::Download
                                                                    : OfferAnswer::UseExisting;
            // Repeating the same answer is fine; only two different ones conflict.
            if (o.offerAnswer != OfferAnswer::Ask && o.offerAnswer != answer)
                o.usageError = QStringLiteral("Choose either --use-existing or --download.");
            o.offerAnswer = answer;
        } else if (arg == QStringLiteral("--yes") || arg == QStringLiteral("-y")) {
            o.yes = true;
        } else if (kQtOptionsWithValue.contains(arg)) {
            // Skips the value as well. If the option comes last, the index passes the end and the
            // loop simply stops.
            ++i;
        } else if (kQtFlags.contains(arg) || arg.startsWith(QStringLiteral("-qmljsdebugger="))) {
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            // A lone "-" does not get here and counts as a positional.
            o.usageError = QStringLiteral("Unknown option %1.").arg(arg);
        } else {
            positional << arg;
        }
    }
    // Without positionals the command keeps its default, Window.
    if (!o.usageError.isEmpty() || positional.isEmpty()) return o;

    const QString name = positional.takeFirst();
    // The lookup comes before the file test counts, so a file called "play" in the current folder
    // does not hide the command.
    const auto command = kCommands.constFind(name);
    // "Open with": one existing file alone opens the window, which plays it.
    const bool romForWindow =
        command == kCommands.constEnd() && positional.isEmpty() && QFileInfo(name).isFile();
    if (command == kCommands.constEnd() && !romForWindow) {
        o.usageError = QStringLiteral("Unknown command %1.").arg(name);
        return o;
    }
    // For a ROM the iterator is at the end and must not be dereferenced; the check above
    // guarantees that it is valid otherwise.
    o.command = romForWindow ? Command::Window : *command;
    // The name has already been taken off the list, so only what follows it is counted: "play a b"
    // leaves two where one is allowed, "status a" one where none is.
    const int allowed = (o.command == Command::Play || takesPath(o.command)) ? 1 : 0;
    if (romForWindow) {
        o.argument = name;
    } else if (positional.size() > allowed) {
        o.usageError = QStringLiteral("Too many arguments.");
    } else if (takesPath(o.command) && positional.isEmpty()) {
        o.usageError = QStringLiteral("This command needs a path.");
    } else if (!positional.isEmpty()) {
        o.argument = positional.first();
    }
    // Options may come before or after the command, so whether they fit it can be judged only now
    // that it is known.
    if (o.offerAnswer != OfferAnswer::Ask && o.command != Command::Play)
        o.usageError = QStringLiteral("--use-existing and --download go with play.");
    if (o.yes && o.command != Command::Reset)
        o.usageError = QStringLiteral("--yes goes with reset.");
    return o;
}

QString CliOptions::usage() {
    return QStringLiteral(
        "Usage: cartwheel [COMMAND] [OPTIONS]\n"
        "Without a command the window opens; given only a ROM file, it plays that ROM.\n"
        "\n"
        "Commands:\n"
        "  play [ROM] [--use-existing | --download]  play the game, or the ROM given\n"
        "  add-game FILE      store a game file downloaded by hand\n"
        "  check-update       look for a newer Ares\n"
        "  update             install a newer Ares when there is one\n"
        "  use-ares PATH      use an Ares application that is already installed\n"
        "  reset --yes        delete everything that was downloaded\n"
        "  status             show what is installed\n"
        "\n"
        "Options:\n"
        "  --github-api URL   GitHub API address (env CARTWHEEL_GITHUB_API)\n"
        "  --game-page URL    the game's store page (env CARTWHEEL_GAME_PAGE)\n"
        "  --ares-site URL    the emulator's web site (env CARTWHEEL_ARES_SITE)\n"
        "  --linux-releases OWNER/NAME   GitHub repository of the Linux builds of Ares\n"
        "                     (env CARTWHEEL_LINUX_RELEASES)\n"
        "  --fullscreen, --no-fullscreen   start Ares in full screen or not (remembered)\n"
        "  --details          print the technical details of an error too\n"
        "  --help, --version\n");
}
