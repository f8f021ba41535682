#include "game/GameDownloader.h"

#include "install/Paths.h"
#include "install/disk/DiskSteps.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

[[noreturn]] void failWith(int error, const QString& path, PlatformError::FileAction action) {
    fail(std::error_code(error, std::generic_category()), path, action);
}

constexpr size_t kCopyChunk = 1 << 20;

struct CopyFailure {
    int error;
    bool reading; // the source failed, not the copy
};

// read(2) and write(2) keep each failure's own errno: a sendfile(2) that comes up short (a full
// disk) is reported only as EIO. The copy is on the disk before anything renames it.
std::optional<CopyFailure> copyBytes(int in, int out) {
    std::vector<char> buffer(kCopyChunk);
    bool first = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return CopyFailure{errno, true};
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return CopyFailure{errno, false};
            if (put == 0) return CopyFailure{EIO, false};
            done += put;
        }
        if (std::exchange(first, false)) DiskSteps::passed(QStringLiteral("game file in part"));
    }
    if (::fsync(out) != 0) return CopyFailure{errno, false};
    return std::nullopt;
}

// Copies beside the stored game, then renames over it: until the copy is whole the stored
// game stays as it was, and a failed copy leaves only its own temporary file to remove. A
// failure names the file being written, the stored game, unless reading the source failed.
void copyOver(const QString& file, const QString& destination) {
    const QString temporary = Paths::inSupport(Paths::gameTempPrefix + Paths::newUuidText());
    const QByteArray staging = QFile::encodeName(temporary);
    const int in = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) failWith(errno, file, PlatformError::FileAction::Read);
    const int out = ::open(staging.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        failWith(error, destination, PlatformError::FileAction::Write);
    }
    std::optional<CopyFailure> failure = copyBytes(in, out);
    ::close(in);
    if (::close(out) != 0 && !failure) failure = CopyFailure{errno, false};
    if (!failure) {
        DiskSteps::passed(QStringLiteral("game file written"));
        if (::rename(staging.constData(), QFile::encodeName(destination).constData()) == 0) {
            DiskSteps::passed(QStringLiteral("game file in place"));
            return;
        }
        failure = CopyFailure{errno, false};
    }
    ::unlink(staging.constData());
    if (failure->reading) failWith(failure->error, file, PlatformError::FileAction::Read);
    failWith(failure->error, destination, PlatformError::FileAction::Write);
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
        copyOver(file, destination);
        return;
    }
    // A rename replaces the stored game in one step.
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec.value() == EXDEV) {
        // Another volume: copy, then drop the source as a move would.
        copyOver(file, destination);
        fs::remove(from, ec);
        return;
    }
    if (ec) fail(ec, file, PlatformError::FileAction::Write);
}

} // namespace GameDownloader
