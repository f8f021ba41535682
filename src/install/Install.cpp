// Installing a release: download into a work folder, check it, make the new copy beside the
// current one (the platform's step) and swap it in, keeping the previous one as "Ares-old".
#include "errors/AppError.h"
#include "install/AresInstaller.h"
#include "install/InstallTexts.h"
#include "install/Paths.h"
#include "install/PlatformProfile.h"
#include "install/disk/DiskSteps.h"
#include "install/disk/PartialDownload.h"
#include "install/disk/Swap.h"
#include "install/disk/WorkFolder.h"
#include "net/FileDownloader.h"
#include "net/LaterDeleter.h"
#include "net/Requests.h"
#include "platform/PlatformError.h"

#include <QFileInfo>
#include <filesystem>
#include <memory>

namespace AresInstaller {

namespace fs = std::filesystem;

namespace {

using Action = PlatformError::FileAction;

fs::path fsPath(const QString& path) {
    return fs::path(path.toStdString());
}

// The most an archive may have when the release list states no size.
constexpr qint64 unlistedSizeLimit = qint64(2) * 1024 * 1024 * 1024;

AppError wrongSize(qint64 got, qint64 expected) {
    return AppError(QStringLiteral("The Ares download is damaged (got %1 bytes, expected %2). "
                                   "Please try again.")
                        .arg(got)
                        .arg(expected));
}

AppError checksumMismatch() {
    return AppError(QStringLiteral(
        "The Ares download is damaged (its checksum does not match). Please try again."));
}

// What the archive must be. A download stops as soon as it is larger than it may be, not after
// the whole body; what the release pins (its size, its digest) is checked before the archive
// is written where the install reads it.
FileExpectation expectation(const AresRelease& release) {
    FileExpectation expected;
    const qint64 most = release.size >= 1 ? release.size : unlistedSizeLimit;
    expected.limit = {most, [most](qint64 got) { return wrongSize(got, most); }};
    if (const qint64 listed = release.size; listed >= 1)
        expected.size = {listed, [listed](qint64 got) { return wrongSize(got, listed); }};
    if (!release.sha256.isEmpty()) expected.digest = {release.sha256, checksumMismatch};
    return expected;
}

} // namespace

QCoro::Task<QString> install(AresRelease release, ProgressCallback progress, CancelHandle cancel) {
    const CopyLayout& layout = PlatformProfile::current().copy;
    const WorkFolder work(Paths::aresWorkPrefix);
    const QString archive = work.path() + u'/' + layout.downloadName;

    const std::unique_ptr<FileDownloader, LaterDeleter> downloader(
        new FileDownloader(archive, std::move(progress)));
    // A download that broke off keeps its bytes for the next try, which asks only for the rest.
    downloader->setResume(PartialDownload::prepare(release.downloadURL, release.size));
    downloader->setExpectation(expectation(release));
    try {
        co_await downloader->download(Requests::releaseArchive(release.downloadURL), cancel);
    } catch (...) {
        PartialDownload::settle(release.downloadURL, release.size, downloader->kept());
        throw;
    }
    PartialDownload::settle(release.downloadURL, release.size, std::nullopt);

    // From here on a cancel is not looked at: making the copy and the swap run to their end.
    const QString fresh = Paths::inSupport(Paths::aresNewName);
    const QString current = Paths::inSupport(Paths::aresName);
    const bool hadCopy = layout.appIn(current).has_value();

    DiskSteps::remove(fresh);
    std::error_code ec;
    fs::create_directories(fsPath(fresh), ec);
    if (ec) throw PlatformError::fromFileSystem(ec, fresh, Action::Write);
    try {
        co_await layout.prepare(archive, fresh);
        // A download that cannot run here never replaces anything: the current copy stays.
        if (const auto found = layout.refusal(fresh))
            throw AppError(hadCopy ? InstallTexts::notAProgramKept.here()
                                   : InstallTexts::notAProgramNothingInstalled.here(),
                           *found);
    } catch (...) {
        DiskSteps::remove(fresh);
        throw;
    }

    if (layout.discardsUnusableCopy && !hadCopy && QFileInfo::exists(current))
        DiskSteps::discardFolder(current);
    Swap::putNewCopyInPlace(release.tag);

    const auto app = layout.appIn(current);
    if (!app) throw AppError(layout.missingAfterSwap);
    co_return *app;
}

} // namespace AresInstaller
