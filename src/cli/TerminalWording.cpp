/*
 * Rewords messages by plain text search, using a table of sentence pairs.
 */
#include "cli/TerminalWording.h"

#include "app/Texts.h"
#include "cli/CliTexts.h"

#include <utility>

namespace TerminalWording {

QString of(const QString& text) {
    static const std::pair<const QString*, const QString*> kWindowToTerminal[] = {
        {&Texts::resetMessage, &CliTexts::resetQuestion},
        {&Texts::resetDone, &CliTexts::resetDone},
        {&Texts::gameAdded, &CliTexts::gameAdded},
        {&Texts::damagedGame, &CliTexts::damagedGame},
        {&Texts::damagedGameKept, &CliTexts::damagedGameKept},
    };
    QString worded = text;
    // The pairs are applied in table order, each to the result of the one before; text without a
    // match comes back unchanged.
    for (const auto& [window, terminal] : kWindowToTerminal)
        worded.replace(*window, *terminal);
    return worded;
}

} // namespace TerminalWording
