#pragma once

#include <QString>

// Text that came from a server or a file (tags, asset names, paths), made safe to show inside
// a line of ours. Controls could move a terminal's cursor or retitle its window, line breaks
// could print a line that looks like one of ours, and bidirectional embeddings, overrides and
// isolates could show the text in an order other than the one it has.
namespace OutsideText {

// C0 controls but tab (so line feed and carriage return too), DEL, C1 controls (NEL among
// them), the line and paragraph separators, U+202A–U+202E and U+2066–U+2069, and the
// direction marks U+200E, U+200F and U+061C.
bool isHazard(char16_t c);

// The text with every hazard replaced by U+FFFD: it stays on one line and reads as it is.
QString oneLine(const QString& text);

} // namespace OutsideText
