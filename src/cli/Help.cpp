/*
 * Picks a command's help by name and adds the options shared by all commands.
 */
#include "cli/Help.h"

#include "cli/CliTexts.h"

#include <QHash>

namespace CliHelp {

QString text(const QString& topic) {
    static const QHash<QString, QString> kCommandHelp{
        {QStringLiteral("play"), CliTexts::helpPlay},
        {QStringLiteral("add-game"), CliTexts::helpAddGame},
        {QStringLiteral("check-update"), CliTexts::helpCheckUpdate},
        {QStringLiteral("update"), CliTexts::helpUpdate},
        {QStringLiteral("use-ares"), CliTexts::helpUseAres},
        {QStringLiteral("reset"), CliTexts::helpReset},
        {QStringLiteral("status"), CliTexts::helpStatus},
        {QStringLiteral("saves"), CliTexts::helpSaves},
        {QStringLiteral("help"), CliTexts::helpHelp}};
    const auto help = kCommandHelp.constFind(topic);
    // An empty or unknown topic gets the general help, without the shared ending.
    if (help == kCommandHelp.constEnd()) return CliTexts::helpGeneral;
    // This newline and the one that opens helpCommon leave one blank line between the parts.
    return *help + u'\n' + CliTexts::helpCommon;
}

} // namespace CliHelp
