#include "game/GameDownloader.h"

#include "install/DiskSteps.h"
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

// A folder where the game belongs is not a game: it goes so a file can take its place.
void clearFolderInTheWay(const fs::path& to, const QString& destination) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(to, ec))) return;
    fs::remove_all(to, ec);
    if (ec) fail(ec, destination, PlatformError::FileAction::Write);
}

// Copies beside the stored game, then renames over it: until the copy is whole the stored
// game stays as it was, and a failed copy leaves only its own temporary file to remove.
void copyOver(const fs::path& from, const fs::path& to, const QString& file) {
    const QString temporary = Paths::inSupport(Paths::gameTempPrefix + Paths::newUuidText());
    const fs::path staging = QFile::encodeName(temporary).toStdString();
    std::error_code ec;
    fs::copy_file(from, staging, ec);
    const bool copied = !ec;
    if (copied) {
        DiskSteps::passed(QStringLiteral("game file written"));
        fs::rename(staging, to, ec);
    }
    if (!ec) {
        DiskSteps::passed(QStringLiteral("game file in place"));
        return;
    }
    std::error_code ignored;
    fs::remove(staging, ignored);
    const QString refused = copied ? QFile::decodeName(to.string().c_str()) : file;
    fail(ec, refused, PlatformError::FileAction::Write);
}

} // namespace

void install(const QString& file, bool keepOriginal) {
    Paths::ensureSupport();
    const QString destination = Paths::inSupport(Paths::gameFileName);

    // When the source is the stored game itself, the game is already where it belongs.
    const struct stat source = statOrThrow(file);
    if (isSameFile(source, destination)) return;

    const fs::path from = QFile::encodeName(file).toStdString();
    const fs::path to = QFile::encodeName(destination).toStdString();
    clearFolderInTheWay(to, destination);

    if (keepOriginal) {
        copyOver(from, to, file);
        return;
    }
    // A rename replaces the stored game in one step.
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec.value() == EXDEV) {
        // Another volume: copy, then drop the source as a move would.
        copyOver(from, to, file);
        fs::remove(from, ec);
        return;
    }
    if (ec) fail(ec, file, PlatformError::FileAction::Write);
}

} // namespace GameDownloader
