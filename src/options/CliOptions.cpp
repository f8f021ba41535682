/*
 * Turns the argument list into a CliOptions in two steps. The loop in parse takes the options and
 * gathers the other words; then the first of those words picks the command, and checkArguments
 * holds the remaining words and the options against it. Options can therefore stand before or
 * after the command. Problems are reported through usageError, which keeps the first one found, so
 * later checks must not overwrite it.
 */
#include "options/CliOptions.h"

#include "options/Suggest.h"
#include "options/UsageTexts.h"
#include "platform/OutsideText.h"
#include "platform/ServiceAddresses.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace {

using Command = CliOptions::Command;
using OfferAnswer = CliOptions::OfferAnswer;

// Read both ways: parse looks a word up here, and commandName goes back from the command to its
// word. Command::Window has no entry, as it is what remains when no command word is given.
const QHash<QString, Command> kCommands{{QStringLiteral("play"), Command::Play},
                                        {QStringLiteral("add-game"), Command::AddGame},
                                        {QStringLiteral("check-update"), Command::CheckUpdate},
                                        {QStringLiteral("update"), Command::Update},
                                        {QStringLiteral("use-ares"), Command::UseAres},
                                        {QStringLiteral("reset"), Command::Reset},
                                        {QStringLiteral("status"), Command::Status},
                                        {QStringLiteral("saves"), Command::Saves}};

// Known here so that parse steps over their values, which would otherwise be taken for a command
// or a path. The values are not stored in CliOptions.
const QStringList kAddressOptions{QStringLiteral("--github-api"), QStringLiteral("--game-page"),
                                  QStringLiteral("--ares-site"),
                                  QStringLiteral("--linux-releases")};
const QString kRepositoryOption = QStringLiteral("--linux-releases");

// The repository name goes into a request path, so only OWNER/NAME is taken.
void checkRepository(CliOptions& o, const QString& value) {
    // The emptiness test keeps an earlier problem in place, as the fail lambdas do.
    if (o.usageError.isEmpty() && !ServiceAddresses::isRepositoryName(value))
        o.usageError = UsageTexts::needsRepository.arg(kRepositoryOption, value);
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
// These stand alone. An option listed here must not also be in kQtOptionsWithValue, which is
// tested first and would swallow the word after it.
const QStringList kQtFlags{QStringLiteral("-reverse"), QStringLiteral("-nograb"),
                           QStringLiteral("-dograb"), QStringLiteral("-sync"),
                           QStringLiteral("-widgetcount")};

// For these commands the path is required; play also takes one but can go without, so
// checkArguments treats it apart.
bool takesPath(Command c) {
    return c == Command::AddGame || c == Command::UseAres;
}

// Not in kCommands, since it has no Command of its own; parse tests for it before the lookup and
// adds it to the names offered as suggestions.
const QString kHelp = QStringLiteral("help");

// A file the player meant, not a command mistyped.
bool looksLikeAPath(const QString& word) {
    // A slash is enough by itself; without one, the ending decides in either case, so "GAME.Z64"
    // counts as a path and "game.zip" does not.
    if (word.contains(u'/')) return true;
    for (const char* extension : {".z64", ".v64", ".n64"})
        if (word.endsWith(QLatin1String(extension), Qt::CaseInsensitive)) return true;
    return false;
}

// Every option a user types, for the "did you mean" of an unknown one.
const QStringList kUserOptions{QStringLiteral("--github-api"), QStringLiteral("--game-page"),
                               QStringLiteral("--ares-site"),  QStringLiteral("--linux-releases"),
                               QStringLiteral("--fullscreen"), QStringLiteral("--no-fullscreen"),
                               QStringLiteral("--details"),    QStringLiteral("--help"),
                               QStringLiteral("--version"),    QStringLiteral("--quiet"),
                               QStringLiteral("--json"),       QStringLiteral("--use-existing"),
                               QStringLiteral("--download"),   QStringLiteral("--yes"),
                               QStringLiteral("--saves-too"),  QStringLiteral("--other-game")};

QString withSuggestion(const QString& message, const QString& word, const QStringList& known) {
    // Suggest::closest gives nothing when no candidate is near enough, and the message then stays
    // as it was.
    const auto guess = Suggest::closest(word, known);
    return guess ? message + UsageTexts::didYouMean.arg(*guess) : message;
}

QString commandName(Command c) {
    // A search by value, which yields an empty string for Command::Window; checkArguments calls it
    // only for commands that take a path.
    return kCommands.key(c);
}

const QString kRestore = QStringLiteral("restore");

// "saves" alone lists the backups; "saves restore WHEN" puts one back.
void checkSavesArguments(CliOptions& o, const QStringList& positional) {
    // Leaving here keeps `restore` false, which is how listing is told from restoring, and why
    // "saves --other-game" is refused later.
    if (positional.isEmpty()) return;
    // Plain assignment loses no earlier problem: parse reaches checkArguments only while
    // usageError is empty, and this runs before its other checks.
    if (positional.first() != kRestore)
        o.usageError = UsageTexts::unexpectedArgument.arg(positional.first());
    else if (positional.size() < 2)
        o.usageError = UsageTexts::needsBackupName;
    else if (positional.size() > 2)
        o.usageError = UsageTexts::unexpectedArgument.arg(positional.at(2));
    o.restore = true;
    // value(1) is an empty string when the backup's name is not there; usageError has been set by
    // then.
    o.argument = positional.value(1);
}

// What the command takes, and the options that go with one command only.
void checkArguments(CliOptions& o, const QStringList& positional) {
    const auto fail = [&o](const QString& message) {
        if (o.usageError.isEmpty()) o.usageError = message;
    };
    // The count is also the index of the first word too many: "play a b" allows one and reports
    // "b", while "status x" allows none and reports "x".
    const int allowed = (o.command == Command::Play || takesPath(o.command)) ? 1 : 0;
    if (o.command == Command::Saves) {
        checkSavesArguments(o, positional);
    } else if (positional.size() > allowed) {
        fail(UsageTexts::unexpectedArgument.arg(positional.at(allowed)));
    } else if (takesPath(o.command) && positional.isEmpty()) {
        fail(UsageTexts::needsPath.arg(commandName(o.command)));
    } else if (!positional.isEmpty()) {
        // Reached only with exactly one word for a command that may take it; "play" without a word
        // leaves `argument` empty.
        o.argument = positional.first();
    }
    // The checks from here on run whatever the words were, but fail keeps a problem already found.
    // Command::Window is refused as well, so "--download" needs "play" written out.
    if (o.offerAnswer != OfferAnswer::Ask && o.command != Command::Play)
        fail(UsageTexts::goesWith.arg(o.offerAnswer == OfferAnswer::Download
                                          ? QStringLiteral("--download")
                                          : QStringLiteral("--use-existing"),
                                      QStringLiteral("play")));
    if (o.yes && o.command != Command::Reset)
        fail(UsageTexts::goesWith.arg(QStringLiteral("--yes"), QStringLiteral("reset")));
    if (o.savesToo && o.command != Command::Reset)
        fail(UsageTexts::goesWith.arg(QStringLiteral("--saves-too"), QStringLiteral("reset")));
    // Depends on `restore`, which checkSavesArguments sets, so it has to come after the words are
    // handled.
    if (o.otherGame && !o.restore)
        fail(UsageTexts::goesWith.arg(QStringLiteral("--other-game"),
                                      QStringLiteral("saves restore")));
    if (o.json && o.command != Command::Status)
        fail(UsageTexts::goesWith.arg(QStringLiteral("--json"), QStringLiteral("status")));
}

} // namespace

QStringList CliOptions::commandNames() {
    QStringList names = kCommands.keys();
    // QHash keeps no order of its own, so without sorting the names could come out differently
    // from one run to the next.
    names.sort();
    return names;
}

CliOptions CliOptions::parse(const QStringList& arguments) {
    CliOptions o;
    // The first problem is the one reported.
    const auto fail = [&o](const QString& message) {
        if (o.usageError.isEmpty()) o.usageError = message;
    };
    QStringList positional;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (optionsEnded) {
            positional << arg;
        } else if (arg == QStringLiteral("--")) {
            optionsEnded = true; // a path may start with "-"
        } else if (kAddressOptions.contains(arg)) {
            // Moves on to the option's value, whatever it looks like, so the loop doesn't read it
            // as a word. With "--game-page" as the last argument, i reaches the size and the
            // missing address is reported.
            if (++i >= arguments.size())
                fail(UsageTexts::needsAddress.arg(arg));
            else if (arg == kRepositoryOption)
                checkRepository(o, arguments.at(i));
        } else if (arg.startsWith(kRepositoryOption + u'=')) {
            // "--linux-releases=a/b" hands "a/b" to the check. This branch must stay before the
            // next one, which accepts the same prefix without looking at the value.
            checkRepository(o, arg.mid(kRepositoryOption.size() + 1));
        } else if (std::any_of(kAddressOptions.begin(), kAddressOptions.end(),
                               [&](const QString& opt) { return arg.startsWith(opt + u'='); })) {
        } else if (arg == QStringLiteral("--fullscreen")) {
            // Of "--fullscreen" and "--no-fullscreen" the last one given wins; with neither, the
            // optional stays empty and so differs from an explicit no.
            o.fullscreen = true;
        } else if (arg == QStringLiteral("--no-fullscreen")) {
            o.fullscreen = false;
        } else if (arg == QStringLiteral("--details")) {
            o.details = true;
        } else if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            o.help = true;
        } else if (arg == QStringLiteral("--version") || arg == QStringLiteral("-V")) {
            o.version = true;
        } else if (arg == QStringLiteral("--quiet") || arg == QStringLiteral("-q")) {
            o.quiet = true;
        } else if (arg == QStringLiteral("--json")) {
            o.json = true;
        } else if (arg == QStringLiteral("--use-existing") || arg == QStringLiteral("--download")) {
            const auto answer = arg == QStringLiteral("--download") ? OfferAnswer::Download
                                                                    : OfferAnswer::UseExisting;
            // Giving the same answer twice is fine; only two different ones clash. Ask means that
            // none has been given yet.
            if (o.offerAnswer != OfferAnswer::Ask && o.offerAnswer != answer)
                fail(UsageTexts::eitherAnswer);
            o.offerAnswer = answer;
        } else if (arg == QStringLiteral("--yes") || arg == QStringLiteral("-y")) {
            o.yes = true;
        } else if (arg == QStringLiteral("--saves-too")) {
            o.savesToo = true;
        } else if (arg == QStringLiteral("--other-game")) {
            o.otherGame = true;
        } else if (kQtOptionsWithValue.contains(arg)) {
            // Skips the value as well; if the option comes last, the loop just ends and no problem
            // is reported.
            ++i;
        } else if (kQtFlags.contains(arg) || arg.startsWith(QStringLiteral("-qmljsdebugger="))) {
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            // Cut at the first "=", so "--json=1" is told that "--json" takes no value, while
            // "--jsn=1" is unknown and matched against the list as "--jsn". A lone "-" doesn't
            // come here but counts as a word.
            const QString name = arg.section(u'=', 0, 0);
            if (name != arg && kUserOptions.contains(name))
                fail(UsageTexts::noValueTaken.arg(name));
            else
                fail(withSuggestion(UsageTexts::unknownOption.arg(name), name, kUserOptions));
        } else {
            positional << arg;
        }
    }
    // A problem with the options ends parsing before the words are looked at, so `command` is
    // still Window and `argument` empty.
    if (!o.usageError.isEmpty()) return o;
    if (!positional.isEmpty()) {
        const QString name = positional.takeFirst();
        if (name == kHelp) {
            // "help COMMAND" is "COMMAND --help"; "help help" tells what help does.
            o.help = true;
            // The word "help" has been taken off the list, so index 1 is the second word after it:
            // "help play x" reports "x".
            if (positional.size() > 1) fail(UsageTexts::unexpectedArgument.arg(positional.at(1)));
            o.helpTopic = positional.value(0);
            // `command` stays Window in both cases; only helpTopic, empty or "help", tells them
            // apart.
            if (o.helpTopic.isEmpty() || o.helpTopic == kHelp) return o;
            const auto topic = kCommands.constFind(o.helpTopic);
            if (topic == kCommands.constEnd())
                fail(withSuggestion(UsageTexts::unknownHelpTopic.arg(o.helpTopic), o.helpTopic,
                                    commandNames() << kHelp));
            else
                o.command = *topic;
            return o;
        }
        // The match is exact and goes before the test for a file, so a file called "play" must be
        // given as "./play" to be opened.
        const auto command = kCommands.constFind(name);
        // "Open with": one existing file alone opens the window, which plays it.
        if (command == kCommands.constEnd() && positional.isEmpty() && !o.help &&
            QFileInfo(name).isFile()) {
            o.argument = name;
            // The file's name is already in `argument` and the list is empty, so Window's
            // allowance of no words is kept. The call is for the options: "game.z64 --yes" fails
            // because "--yes" goes with reset.
            checkArguments(o, positional);
            return o;
        }
        if (command == kCommands.constEnd()) {
            // Something that exists, such as a folder, falls through to the unknown command
            // message, since "no such file" would be untrue.
            if (looksLikeAPath(name) && !QFileInfo::exists(name))
                fail(UsageTexts::noSuchFile.arg(OutsideText::oneLine(name)));
            else
                fail(withSuggestion(UsageTexts::unknownCommand.arg(name), name,
                                    commandNames() << kHelp));
            return o;
        }
        o.command = *command;
        // "play --help" ends with the same command and topic as "help play".
        if (o.help) o.helpTopic = name;
    }
    if (o.help) return o; // the help is shown whatever else the line holds
    checkArguments(o, positional);
    return o;
}
