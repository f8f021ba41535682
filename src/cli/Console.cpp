/*
 * Prints cleaned text in the local encoding and flushes at once, so that output, errors and
 * prompts appear in the order of the calls.
 */
#include "cli/Console.h"

#include "cli/TerminalText.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace Console {

// Every line passes through TerminalText::clean: much of what is printed names outside text.
void out(const QString& line) {
    // The newline is added after the cleaning, which therefore sees only the caller's text.
    std::fputs((TerminalText::clean(line) + u'\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

void err(const QString& line) {
    std::fputs((TerminalText::clean(line) + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

bool inIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}
bool errIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

std::optional<QString> ask(const QString& prompt) {
    std::fputs(TerminalText::clean(prompt).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::string line;
    if (!std::getline(std::cin, line)) {
        // No Enter was typed, so this ends the prompt's line.
        std::fputs("\n", stderr);
        return std::nullopt;
    }
    return QString::fromLocal8Bit(line).trimmed();
}

} // namespace Console
