#include "options/Suggest.h"

#include <algorithm>
#include <vector>

namespace Suggest {

namespace {

// Optimal string alignment distance: insertions, deletions, substitutions and adjacent swaps.
qsizetype distance(const QString& a, const QString& b) {
    const qsizetype n = a.size(), m = b.size();
    std::vector<std::vector<qsizetype>> d(n + 1, std::vector<qsizetype>(m + 1));
    for (qsizetype i = 0; i <= n; ++i)
        d[i][0] = i;
    for (qsizetype j = 0; j <= m; ++j)
        d[0][j] = j;
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const qsizetype cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

// Leading dashes are not compared: "-fullscreen" and "--fullscreen" are the same word.
QString stem(const QString& word) {
    qsizetype i = 0;
    while (i < word.size() && word[i] == u'-')
        ++i;
    return word.mid(i).toLower();
}

} // namespace

std::optional<QString> closest(const QString& word, const QStringList& candidates) {
    const QString typed = stem(word);
    if (typed.isEmpty()) return std::nullopt;
    // A word of one or two letters is too short to guess from by edits.
    const qsizetype allowed = typed.size() < 3 ? 0 : std::max<qsizetype>(1, typed.size() / 3);

    std::optional<QString> best;
    qsizetype bestDistance = allowed + 1;
    for (const QString& candidate : candidates) {
        const qsizetype d = distance(typed, stem(candidate));
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    if (best) return best;

    if (typed.size() < 2) return std::nullopt;
    QStringList begun;
    for (const QString& candidate : candidates) {
        if (stem(candidate).startsWith(typed)) begun << candidate;
    }
    if (begun.size() == 1) return begun.first();
    return std::nullopt;
}

} // namespace Suggest
