#pragma once

#include <QString>

// The help texts of the program and of each command.
namespace CliHelp {

// `topic` is a command name, "help", or empty for the whole program.
QString text(const QString& topic);

} // namespace CliHelp
