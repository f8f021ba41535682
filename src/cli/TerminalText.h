#pragma once

#include <QString>
#include <QStringList>

// Text for the terminal. Tags, messages, details and paths may hold text from a server or a
// file; a control character in them could move the cursor, clear the screen, retitle the
// window or cut the line, so each one becomes U+FFFD before it is printed.
namespace TerminalText {

// Replaces what OutsideText::oneLine replaces, except line feeds, with U+FFFD: our own texts
// may span lines; outside text inside them is made one line where it is put in.
QString clean(const QString& text);

// Whether the locale's character set is UTF-8, by LC_ALL, LC_CTYPE and LANG, the first that is
// set ("C" when none is). Qt itself switches a process to UTF-8, so the environment decides.
bool utf8Locale();
// Our own non-ASCII punctuation in the locale's character set: the middle dot becomes "-" and
// the ellipsis "..." where it is not UTF-8.
QString forCharset(const QString& text, bool utf8 = utf8Locale());
QString ellipsis(bool utf8 = utf8Locale());

// Each line broken at spaces so that none is wider than `columns`; a word wider than that
// stays whole on a line of its own. A line's trailing space (a prompt's) is kept.
QString wrapped(const QString& text, int columns);

} // namespace TerminalText
