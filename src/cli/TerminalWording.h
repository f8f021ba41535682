#pragma once

#include <QString>

// The controller words some of its messages for the window ("The next click ..."). On the
// command line the same message tells what to type instead.
namespace TerminalWording {

// `text` with each window sentence in it replaced by the command line's; anything around it
// (a sentence added after it, say) stays as it is.
QString of(const QString& text);

} // namespace TerminalWording
