#pragma once

#include <QString>

// Text for the terminal. Tags, messages, details and paths may hold text from a server or a
// file; a control character in them could move the cursor, clear the screen, retitle the
// window or cut the line, so each one becomes U+FFFD before it is printed.
namespace TerminalText {

// Replaces what OutsideText::oneLine replaces, except line feeds, with U+FFFD: our own texts
// may span lines; outside text inside them is made one line where it is put in.
QString clean(const QString& text);

} // namespace TerminalText
