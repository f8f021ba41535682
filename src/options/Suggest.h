#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// "Did you mean" for a mistyped command or option.
namespace Suggest {

// The candidate the word most likely meant: the nearest by edits (a swap of two neighbours
// counts as one) when close enough for its length, else the only candidate it begins.
std::optional<QString> closest(const QString& word, const QStringList& candidates);

} // namespace Suggest
