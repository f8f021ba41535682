/*
 * Deletes a tree from the bottom up: removeTree clears a folder's children before the folder
 * itself and passes the first refusal upwards, and removeAll turns that into a PlatformError. A
 * file that refuses deep down is thus reported by its own path, not by the folders it keeps from
 * being empty.
 */
#include "platform/FileRemoval.h"

#include <QFile>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace FileRemoval {

namespace {

struct Refusal {
    fs::path path;
    std::error_code ec;
};

std::optional<Refusal> removeTree(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    // Tested before `ec`, which may be set for a missing path too.
    if (status.type() == fs::file_type::not_found) return std::nullopt;
    if (ec) return Refusal{path, ec};

    std::optional<Refusal> first;
    if (status.type() == fs::file_type::directory) {
        // Listed before anything goes, so removing does not disturb the listing.
        std::vector<fs::path> children;
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            children.push_back(it->path());
        // A listing that breaks off is noted, but the children found so far are still removed.
        if (ec) first = Refusal{path, ec};
        for (const fs::path& child : children) {
            auto refusal = removeTree(child);
            if (refusal && !first) first = std::move(refusal);
        }
    }
    fs::remove(path, ec);
    if (ec && !first) first = Refusal{path, ec};
    return first;
}

} // namespace

std::optional<PlatformError> removeAll(const QString& path) {
    const auto refusal = removeTree(fs::path(QFile::encodeName(path).toStdString()));
    if (!refusal) return std::nullopt;
    return PlatformError::fromFileSystem(refusal->ec,
                                         QFile::decodeName(refusal->path.string().c_str()),
                                         PlatformError::FileAction::Remove);
}

} // namespace FileRemoval
