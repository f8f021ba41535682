#include "platform/OutsideText.h"

namespace OutsideText {

bool isHazard(char16_t c) {
    if (c == u'\t') return false;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    if (c == 0x2028 || c == 0x2029) return true; // line and paragraph separators
    // The left-to-right, right-to-left and Arabic letter marks: invisible, yet they move
    // neutral characters such as digits and dots to the other side.
    if (c == 0x200E || c == 0x200F || c == 0x061C) return true;
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

QString oneLine(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (isHazard(c.unicode())) c = QChar::ReplacementCharacter;
    }
    return result;
}

} // namespace OutsideText
