#include "game/GameDownloader.h"

#include "install/Paths.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace GameDownloader {

namespace {

[[noreturn]] void fail(std::error_code ec, const QString& path, PlatformError::FileAction action) {
    throw PlatformError::fromFileSystem(ec, path, action);
}

struct stat statOrThrow(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        fail(std::error_code(errno, std::generic_category()), path,
             PlatformError::FileAction::Read);
    return info;
}

// True when `destination` is the very file `info` describes (the same path, a link to it, or
// a hard link of it).
bool isSameFile(const struct stat& info, const QString& destination) {
    struct stat other {};
    if (::stat(QFile::encodeName(destination).constData(), &other) != 0) return false;
    return info.st_dev == other.st_dev && info.st_ino == other.st_ino;
}

void copyInto(const fs::path& from, const fs::path& to, const QString& file) {
    std::error_code ec;
    fs::copy_file(from, to, ec);
    if (!ec) return;
    std::error_code ignored;
    fs::remove(to, ignored); // no half-written game left behind
    fail(ec, file, PlatformError::FileAction::Write);
}

} // namespace

void install(const QString& file, bool keepOriginal) {
    Paths::ensureSupport();
    const QString destination = Paths::inSupport(Paths::gameFileName);

    // The source must exist before the stored game is removed to make room for it. When it
    // is the stored game itself, the game is already where it belongs: removing the
    // destination first would delete the only copy.
    const struct stat source = statOrThrow(file);
    if (isSameFile(source, destination)) return;

    const fs::path from = QFile::encodeName(file).toStdString();
    const fs::path to = QFile::encodeName(destination).toStdString();
    std::error_code ec;
    fs::remove_all(to, ec);
    if (ec) fail(ec, destination, PlatformError::FileAction::Write);

    if (keepOriginal) {
        copyInto(from, to, file);
        return;
    }
    fs::rename(from, to, ec);
    if (ec.value() == EXDEV) {
        // Another volume: copy, then drop the source as a move would.
        copyInto(from, to, file);
        fs::remove(from, ec);
        return;
    }
    if (ec) fail(ec, file, PlatformError::FileAction::Write);
}

} // namespace GameDownloader
