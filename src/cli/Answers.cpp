/*
 * Both parsers trim the reply, give an empty one the caller's default and match the rest against
 * fixed word lists, ending in Unknown.
 */
#include "cli/Answers.h"

namespace Answers {

namespace {
bool oneOf(const QString& word, std::initializer_list<const char16_t*> answers) {
    for (const char16_t* answer : answers) {
        if (word.compare(QStringView(answer), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}
} // namespace

YesNo yesNo(const QString& typed, YesNo empty) {
    const QString word = typed.trimmed();
    // Tested after trimming, so a reply of spaces alone also takes the default.
    if (word.isEmpty()) return empty;
    if (oneOf(word, {u"y", u"yes"})) return YesNo::Yes;
    if (oneOf(word, {u"n", u"no"})) return YesNo::No;
    return YesNo::Unknown;
}

Offer offer(const QString& typed, Offer empty) {
    const QString word = typed.trimmed();
    if (word.isEmpty()) return empty;
    // Only outer spaces are trimmed: " Use " matches, "use  that one" with a doubled space is
    // Unknown.
    if (oneOf(word, {u"u", u"use", u"use that one"})) return Offer::UseExisting;
    if (oneOf(word, {u"d", u"download", u"download ares"})) return Offer::Download;
    if (oneOf(word, {u"c", u"cancel"})) return Offer::Cancel;
    return Offer::Unknown;
}

} // namespace Answers
