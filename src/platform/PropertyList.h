#pragma once

#include <QString>
#include <optional>

// Reads bundle property lists (XML or binary) through libplist, which is loaded on the first
// read.
namespace PropertyList {

// The text value of `key` in the top-level dictionary of the file, or none when the file is
// missing, not a property list, not a dictionary, or the value is not text; none as well when
// libplist cannot be loaded, which is reported once on standard error.
std::optional<QString> stringValue(const QString& path, const QString& key);

} // namespace PropertyList
