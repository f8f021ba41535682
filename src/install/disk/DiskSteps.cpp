/*
 * Renames, deletes and writes files, and reports the steps to one process-wide observer.
 * Everything rests on move, remove and passed: discardFolder is a tryMove followed by remove, and
 * writeAtomically is a synced temporary file followed by move. Failures of move and
 * writeAtomically are thrown as PlatformError, while deletions drop their error codes.
 */
#include "install/disk/DiskSteps.h"

#include "install/Paths.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace DiskSteps {

namespace fs = std::filesystem;

namespace {

Observer& observer() {
    static Observer current;
    return current;
}

fs::path fsPath(const QString& path) {
    return fs::path(path.toStdString());
}

QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

// write(2) until done, then fsync(2): the content is on the disk before its name changes.
int writeAndSync(const QString& path, const QByteArray& bytes) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    qsizetype done = 0;
    int error = 0;
    while (done < bytes.size() && !error) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A call interrupted by a signal (EINTR) is tried again, and a short write only moves done
        // forward: if 4 of 10 bytes were taken, the next call gets the other 6.
        if (n < 0 && errno != EINTR) error = errno;
        if (n > 0) done += n;
    }
    if (!error && ::fsync(fd) != 0) error = errno;
    // A late write error can surface at close. An error from write or fsync takes precedence,
    // because it came first.
    if (::close(fd) != 0 && !error) error = errno;
    return error;
}

} // namespace

void move(const QString& from, const QString& to) {
    std::error_code ec;
    fs::rename(fsPath(from), fsPath(to), ec);
    if (ec) throw PlatformError::fromFileSystem(ec, from, PlatformError::FileAction::Write);
    passed(fileName(from) + QStringLiteral(" -> ") + fileName(to));
}

bool tryMove(const QString& from, const QString& to) {
    try {
        move(from, to);
        return true;
    } catch (const PlatformError&) {
        return false;
    }
}

void discardFolder(const QString& folder) {
    std::error_code ec;
    if (!fs::exists(fsPath(folder), ec)) return;
    const QString aside = Paths::inSupport(Paths::aresDeletingPrefix + Paths::newUuidText());
    // A folder that cannot be renamed is still deleted where it is.
    remove(tryMove(folder, aside) ? aside : folder);
}

void remove(const QString& path) {
    std::error_code ec;
    fs::remove_all(fsPath(path), ec);
    // Reported even when nothing was there or the deletion failed.
    passed(QStringLiteral("removed ") + fileName(path));
}

void writeAtomically(const QString& path, const QByteArray& bytes) {
    const QString temporary = path + u'.' + Paths::newUuidText();
    if (const int error = writeAndSync(temporary, bytes)) {
        ::unlink(QFile::encodeName(temporary).constData());
        throw PlatformError::fromFileSystem(std::error_code(error, std::generic_category()), path,
                                            PlatformError::FileAction::Write);
    }
    // This call is outside the try: an observer that throws here leaves the temporary file behind,
    // just as a kill would.
    passed(QStringLiteral("wrote ") + fileName(temporary));
    try {
        move(temporary, path);
    } catch (...) {
        ::unlink(QFile::encodeName(temporary).constData());
        throw;
    }
}

void passed(const QString& step) {
    if (observer()) observer()(step);
}

void setObserver(Observer next) {
    observer() = std::move(next);
}

} // namespace DiskSteps
