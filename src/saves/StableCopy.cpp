#include "saves/StableCopy.h"

#include "install/disk/DiskSteps.h"
#include "platform/PlatformError.h"
#include "saves/FileCopy.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace StableCopy {

namespace {

constexpr int kTries = 5;
constexpr std::chrono::milliseconds kFirstPause{10};
// A file written this recently may be half way through a rewrite whose writer was held up: it
// is let settle first. ares writes its saves every 30 seconds.
constexpr std::chrono::milliseconds kSettle{20};

// What tells one state of a file from the next. Times are the kernel's, to the nanosecond the
// file system keeps; the content check below catches writes within one tick.
struct Look {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
    bool operator==(const Look& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

Look look(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw PlatformError::fromFileSystem(std::error_code(errno, std::generic_category()), path,
                                            PlatformError::FileAction::Read);
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// A file system that has no hard links, or none across these two names.
bool noLinksHere(int error) {
    return error == EXDEV || error == EPERM || error == EMLINK || error == ENOTSUP ||
           error == EOPNOTSUPP || error == ENOSYS;
}

// Waits until the file's last change is kSettle old; once at most.
void letSettle(const Look& look) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto age = std::chrono::seconds(now.tv_sec - look.modified.tv_sec) +
                     std::chrono::nanoseconds(now.tv_nsec - look.modified.tv_nsec);
    if (age >= std::chrono::nanoseconds::zero() && age < kSettle)
        std::this_thread::sleep_for(kSettle - age);
}

// One try: true when a checked copy or link is at `to`.
bool tryOnce(const QString& live, const QString& to, const std::optional<QString>& previous,
             bool& linked) {
    const QString name = QFileInfo(live).fileName();
    letSettle(look(live));
    const Look before = look(live);
    linked = false;
    if (previous && FileCopy::sameContent(live, *previous)) {
        if (::link(QFile::encodeName(*previous).constData(), QFile::encodeName(to).constData()) ==
            0)
            linked = true;
        else if (!noLinksHere(errno))
            throw PlatformError::fromFileSystem(std::error_code(errno, std::generic_category()), to,
                                                PlatformError::FileAction::Write);
    }
    if (!linked) FileCopy::copySynced(live, to);
    DiskSteps::passed(QStringLiteral("checking ") + name);
    if (look(live) == before && before.size == QFileInfo(to).size() &&
        (linked || FileCopy::sameContent(live, to)))
        return true;
    ::unlink(QFile::encodeName(to).constData());
    return false;
}

} // namespace

Result take(const QString& live, const QString& to, const std::optional<QString>& previous) {
    auto pause = kFirstPause;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        bool linked = false;
        if (tryOnce(live, to, previous, linked)) return linked ? Result::Linked : Result::Copied;
        if (attempt < kTries) {
            std::this_thread::sleep_for(pause);
            pause *= 2;
        }
    }
    return Result::KeptChanging;
}

} // namespace StableCopy
