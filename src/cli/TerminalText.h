#pragma once

#include <QString>

// Text for the terminal. Tags, messages, details and paths may hold text from a server or a
// file; a control character in them could move the cursor, clear the screen, retitle the
// window or cut the line, so each one becomes U+FFFD before it is printed.
namespace TerminalText {

// Replaces C0 controls except tab and line feed, DEL, and C1 controls with U+FFFD.
QString clean(const QString& text);

} // namespace TerminalText
