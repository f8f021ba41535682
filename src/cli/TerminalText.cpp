/*
 * Prepares text for the terminal: it replaces hazardous characters, swaps punctuation the locale
 * cannot show, and breaks long lines at spaces. The functions share no state, and line lengths are
 * counted in QChar units, not measured on the screen.
 */
#include "cli/TerminalText.h"

#include "platform/OutsideText.h"

#include <cstdlib>

namespace TerminalText {

QString clean(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (c != u'\n' && OutsideText::isHazard(c.unicode())) c = QChar::ReplacementCharacter;
    }
    return result;
}

bool utf8Locale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset, but the first non-empty one settles the answer:
        // LC_ALL=C gives false even when LANG names a UTF-8 locale.
        if (!value || !*value) continue;
        const QString locale = QString::fromLatin1(value).toLower();
        return locale.contains(QStringLiteral("utf-8")) || locale.contains(QStringLiteral("utf8"));
    }
    return false;
}

QString forCharset(const QString& text, bool utf8) {
    if (utf8) return text;
    QString result = text;
    result.replace(QChar(0x00B7), u'-');
    result.replace(QChar(0x2026), QStringLiteral("..."));
    return result;
}

QString ellipsis(bool utf8) {
    return utf8 ? QStringLiteral("\u2026") : QStringLiteral("...");
}

QString wrapped(const QString& text, int columns) {
    if (columns <= 0) return text;
    QStringList out;
    for (QString rest : text.split(u'\n')) {
        // With 5 columns, "ab cd ef" is cut at the space at index 5, giving "ab cd" and then "ef".
        while (rest.size() > columns) {
            // The last space that leaves the line no wider than the terminal, else the first
            // space after a word that is wider on its own.
            qsizetype cut = rest.lastIndexOf(u' ', columns);
            if (cut <= 0) cut = rest.indexOf(u' ', columns);
            // Without a usable space the rest stays whole and is appended after the loop.
            if (cut <= 0) break;
            qsizetype next = cut;
            while (next < rest.size() && rest.at(next) == u' ')
                ++next;
            if (next == rest.size()) break; // only spaces follow: a prompt's
            QString line = rest.left(cut);
            while (line.endsWith(u' '))
                line.chop(1);
            out << line;
            rest = rest.mid(next);
        }
        out << rest;
    }
    return out.join(u'\n');
}

} // namespace TerminalText
