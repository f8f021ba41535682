/*
 * Works on a copy, one UTF-16 unit at a time, so the text keeps its length.
 */
#include "cli/TerminalText.h"

#include "platform/OutsideText.h"

namespace TerminalText {

QString clean(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (c != u'\n' && OutsideText::isHazard(c.unicode())) c = QChar::ReplacementCharacter;
    }
    return result;
}

} // namespace TerminalText
