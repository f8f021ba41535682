#pragma once

#include <QString>
#include <optional>

// Line output and questions on the process's standard streams.
namespace Console {
void out(const QString& line);
void err(const QString& line);
bool inIsTerminal();
bool errIsTerminal();
// Prints the prompt on standard error and reads one line from standard input; none when
// the input ended or a signal interrupted the wait.
std::optional<QString> ask(const QString& prompt);
} // namespace Console
