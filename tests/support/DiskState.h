#pragma once

#include <QString>
#include <QStringList>

// Readable snapshots of folders, so a test can compare what is on disk before and after.

// Names directly inside `folder`, hidden ones included, sorted; empty when it does not exist.
QStringList entryNames(const QString& folder);

// Every entry below `folder`, relative and sorted: "dir/", "file", "link -> target".
// Symlinks are listed, never followed.
QStringList treeOf(const QString& folder);
// treeOf with each file's size and SHA-256, so that a change to any byte shows.
QStringList contentsOf(const QString& folder);

// Writes `content` to `path`, creating parent folders; false on failure.
bool writeFile(const QString& path, const QByteArray& content);
QByteArray readFile(const QString& path);
