#include "cli/Console.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace Console {

void out(const QString& line) {
    std::fputs((line + u'\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

void err(const QString& line) {
    std::fputs((line + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

bool inIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}
bool errIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

std::optional<QString> ask(const QString& prompt) {
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::string line;
    if (!std::getline(std::cin, line)) {
        std::fputs("\n", stderr);
        return std::nullopt;
    }
    return QString::fromLocal8Bit(line).trimmed();
}

} // namespace Console
