#include "cli/Console.h"

#include "cli/TerminalText.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Console {

namespace {
// Every line passes through TerminalText::clean, since much of what is printed names outside
// text; on a terminal it is broken at spaces to the terminal's width, rather than by the
// terminal inside a word.
QByteArray forStream(const QString& text, int fd) {
    QString shown = TerminalText::clean(text);
    winsize size{};
    if (::isatty(fd) == 1 && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        shown = TerminalText::wrapped(shown, size.ws_col);
    return TerminalText::forCharset(shown).toLocal8Bit();
}
} // namespace

void out(const QString& line) {
    std::fputs(forStream(line + u'\n', STDOUT_FILENO).constData(), stdout);
    std::fflush(stdout);
}

void err(const QString& line) {
    std::fputs(forStream(line + u'\n', STDERR_FILENO).constData(), stderr);
    std::fflush(stderr);
}

bool inIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}
bool errIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

std::optional<QString> ask(const QString& prompt) {
    std::fputs(forStream(prompt, STDERR_FILENO).constData(), stderr);
    std::fflush(stderr);
    std::string line;
    if (!std::getline(std::cin, line)) {
        std::fputs("\n", stderr);
        return std::nullopt;
    }
    return QString::fromLocal8Bit(line).trimmed();
}

} // namespace Console
