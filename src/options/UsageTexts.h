#pragma once

#include <QString>

// Usage errors: what is wrong with the arguments. The command line prints "cartwheel: " and one
// of these, then the hint to the help.
namespace UsageTexts {

inline const QString usagePrefix = QStringLiteral("cartwheel: ");
inline const QString tryHelp = QStringLiteral("Try 'cartwheel --help'.");
inline const QString unknownCommand = QStringLiteral("unknown command \"%1\"");
inline const QString unknownOption = QStringLiteral("unknown option \"%1\"");
inline const QString unknownHelpTopic = QStringLiteral("no help for \"%1\"");
inline const QString didYouMean = QStringLiteral(" (did you mean \"%1\"?)");
inline const QString needsAddress = QStringLiteral("%1 needs an address");
inline const QString needsRepository =
    QStringLiteral("%1 needs OWNER/NAME of a GitHub repository, not \"%2\"");
inline const QString needsPath = QStringLiteral("%1 needs a path");
inline const QString unexpectedArgument = QStringLiteral("unexpected argument \"%1\"");
inline const QString eitherAnswer = QStringLiteral("choose either --use-existing or --download");
inline const QString goesWith = QStringLiteral("%1 goes with %2");
inline const QString noValueTaken = QStringLiteral("%1 takes no value");
// An argument that looks like a path (a "/" in it, or a ROM's file name) where none exists.
inline const QString noSuchFile = QStringLiteral("%1: no such file.");
inline const QString needsBackupName =
    QStringLiteral("saves restore needs the name of a backup, or latest");

} // namespace UsageTexts
