#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Which save backups to keep: the 20 newest, plus the newest of each of the 7 most recent
// calendar days that have one, and no more than 500 MB in all, the oldest going first. The
// newest backup is always kept: it holds the latest saves. A pinned backup is kept whatever its
// age and size, and the rule counts only the others.
namespace KeepRule {

inline constexpr int newestKept = 20;
inline constexpr int daysKept = 7;
inline constexpr qint64 mostBytes = 500'000'000;

struct Entry {
    QString name;
    QDate day; // the local calendar day it was made on
    qint64 bytes = 0;
    bool pinned = false; // the only copy of saves that are no longer beside the game
};

// `newestFirst`: every backup, newest first. Returns the names to remove, oldest first.
QStringList toRemove(const QList<Entry>& newestFirst);

} // namespace KeepRule
