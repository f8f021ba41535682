#pragma once

#include "saves/SaveOwner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The record inside each backup ("moment.txt"): whose saves it holds, and whether it holds every
// save file of that moment. A backup made before moments existed has no record until it is
// first read; it then gets one that calls it a fragment.
namespace SaveMoment {

inline const QString recordName = QStringLiteral("moment.txt");

enum class State {
    Whole,    // every save file as it was at that moment
    Partial,  // every save file but those in `leftOut`, which kept changing while copied
    Fragment, // an older backup of only the files that had changed
};

struct Record {
    SaveOwner::Header game;
    State state = State::Whole;
    bool kept = false;   // saves moved aside for another game: kept for good
    QStringList files;   // the save files it holds
    QStringList leftOut; // Partial: the files it lacks
};

QByteArray format(const Record& record);
// Nothing when the text is no record (a torn or foreign file).
std::optional<Record> parse(const QByteArray& text);
// The record in the backup folder `backup`, if it has a readable one.
std::optional<Record> read(const QString& backup);

} // namespace SaveMoment
