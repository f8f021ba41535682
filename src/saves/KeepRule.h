#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Which save moments to keep: for each game, the 20 newest plus the newest of each of the 7 most
// recent calendar days that have one; and no more than 500 MB for all games together, the
// oldest going first. A game's newest moment is always kept: it holds its latest saves. A
// pinned moment is kept whatever its age and size, and the rule counts only the others. Files
// that several moments share (hard links) are counted once.
namespace KeepRule {

inline constexpr int newestKept = 20;
inline constexpr int daysKept = 7;
inline constexpr qint64 mostBytes = 500'000'000;

// One file of a moment; the same `identity` in two moments is one file on the disk.
struct Piece {
    QString identity;
    qint64 bytes = 0;
};

struct Entry {
    QString name;
    QDate day; // the local calendar day it was made on
    qint64 bytes = 0;
    bool pinned = false; // the only copy of saves that are no longer beside the game
    QString game;        // the game whose saves it holds
    QList<Piece> pieces; // its files; empty: `bytes` is all its own
};

// `newestFirst`: every moment, newest first. Returns the names to remove, oldest first.
QStringList toRemove(const QList<Entry>& newestFirst);

} // namespace KeepRule
