#include "saves/KeepRule.h"

#include <QSet>

namespace KeepRule {

QStringList toRemove(const QList<Entry>& all) {
    QList<Entry> newestFirst;
    for (const Entry& entry : all)
        if (!entry.pinned) newestFirst << entry;
    QSet<QString> kept;
    QSet<QDate> days;
    for (qsizetype i = 0; i < newestFirst.size(); ++i) {
        const Entry& entry = newestFirst.at(i);
        if (i < newestKept) kept.insert(entry.name);
        // The first one seen of a day is that day's newest.
        if (!days.contains(entry.day) && days.size() < daysKept) {
            days.insert(entry.day);
            kept.insert(entry.name);
        }
    }
    // Within the size limit, newest first; whatever does not fit goes.
    qint64 total = 0;
    bool full = false;
    for (qsizetype i = 0; i < newestFirst.size(); ++i) {
        const Entry& entry = newestFirst.at(i);
        if (!kept.contains(entry.name)) continue;
        total += entry.bytes;
        if (full || (i > 0 && total > mostBytes)) {
            full = true;
            kept.remove(entry.name);
        }
    }
    QStringList removed;
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it)
        if (!kept.contains(it->name)) removed << it->name;
    return removed;
}

} // namespace KeepRule
