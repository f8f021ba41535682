#include "saves/KeepRule.h"

#include <QHash>
#include <QSet>

namespace KeepRule {

namespace {

// What keeping `entry` costs beyond the files counted already.
qint64 cost(const Entry& entry, const QSet<QString>& counted) {
    if (entry.pieces.isEmpty()) return entry.bytes;
    qint64 bytes = 0;
    QSet<QString> seen;
    for (const Piece& piece : entry.pieces) {
        if (counted.contains(piece.identity) || seen.contains(piece.identity)) continue;
        seen.insert(piece.identity);
        bytes += piece.bytes;
    }
    return bytes;
}

void count(const Entry& entry, QSet<QString>& counted) {
    for (const Piece& piece : entry.pieces)
        counted.insert(piece.identity);
}

} // namespace

QStringList toRemove(const QList<Entry>& all) {
    QList<Entry> newestFirst;
    QSet<QString> counted; // files that pinned moments keep anyway cost the others nothing
    for (const Entry& entry : all) {
        if (entry.pinned)
            count(entry, counted);
        else
            newestFirst << entry;
    }
    QSet<QString> kept, newestOfGame;
    QHash<QString, int> seenOfGame;
    QHash<QString, QSet<QDate>> daysOfGame;
    for (const Entry& entry : newestFirst) {
        const int index = seenOfGame[entry.game]++;
        if (index == 0) newestOfGame.insert(entry.name);
        if (index < newestKept) kept.insert(entry.name);
        // The first one seen of a day is that day's newest.
        QSet<QDate>& days = daysOfGame[entry.game];
        if (!days.contains(entry.day) && days.size() < daysKept) {
            days.insert(entry.day);
            kept.insert(entry.name);
        }
    }
    // Within the size limit, newest first; whatever does not fit goes.
    qint64 total = 0;
    bool full = false;
    for (const Entry& entry : newestFirst) {
        if (!kept.contains(entry.name)) continue;
        const bool always = newestOfGame.contains(entry.name);
        const qint64 bytes = cost(entry, counted);
        if (!always && (full || total + bytes > mostBytes)) {
            full = true;
            kept.remove(entry.name);
            continue;
        }
        total += bytes;
        count(entry, counted);
    }
    QStringList removed;
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it)
        if (!kept.contains(it->name)) removed << it->name;
    return removed;
}

} // namespace KeepRule
