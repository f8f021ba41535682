#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// A file as the file system knows it (device and inode): the same through every rename and
// link, and never shared with another file that exists at the same time. Paths cannot tell a
// copy that was swapped out from the one that took its name; this can.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const FileIdentity&) const = default;

    // The file at `path`, links followed; none when it cannot be looked at.
    static std::optional<FileIdentity> of(const QString& path);
};
