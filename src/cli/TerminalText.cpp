#include "cli/TerminalText.h"

namespace TerminalText {

namespace {

bool isControl(char16_t c) {
    if (c == u'\t' || c == u'\n') return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString clean(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (isControl(c.unicode())) c = QChar::ReplacementCharacter;
    }
    return result;
}

} // namespace TerminalText
