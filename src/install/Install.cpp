// Installing a release: download into a work folder, check it, unpack beside the current
// copy and swap the new copy in, keeping the previous one as "Ares-old".
#include "errors/AppError.h"
#include "install/AresInstaller.h"
#include "install/PartialDownload.h"
#include "install/Paths.h"
#include "install/VersionRecord.h"
#include "net/FileDownloader.h"
#include "net/LaterDeleter.h"
#include "platform/PlatformError.h"

#include <QNetworkRequest>
#include <QSaveFile>
#include <filesystem>
#include <memory>

namespace AresInstaller {

namespace fs = std::filesystem;

namespace {

using Action = PlatformError::FileAction;

fs::path fsPath(const QString& path) {
    return fs::path(path.toStdString());
}

void removeQuietly(const QString& path) {
    std::error_code ec;
    fs::remove_all(fsPath(path), ec);
}

bool exists(const QString& path) {
    std::error_code ec;
    return fs::exists(fsPath(path), ec);
}

void move(const QString& from, const QString& to) {
    std::error_code ec;
    fs::rename(fsPath(from), fsPath(to), ec);
    if (ec) throw PlatformError::fromFileSystem(ec, from, Action::Write);
}

// Deletes the work folder however the install ends.
class WorkFolder {
public:
    WorkFolder() : m_path(Paths::newWorkDir(Paths::aresWorkPrefix)) {}
    ~WorkFolder() { removeQuietly(m_path); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

QNetworkRequest archiveRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(60000);
    request.setRawHeader("User-Agent", "RivvetPlayer");
    return request;
}

void checkDownload(const QString& archive, const AresRelease& release, const QString& sha256) {
    std::error_code ec;
    const auto size = fs::file_size(fsPath(archive), ec);
    if (ec) throw PlatformError::fromFileSystem(ec, archive, Action::Read);
    const qint64 got = qint64(size);
    if (release.size >= 1 && got != release.size)
        throw AppError(QStringLiteral("The Ares download is damaged (got %1 bytes, expected %2). "
                                      "Please try again.")
                           .arg(got)
                           .arg(release.size));
    if (!release.sha256.isEmpty() && sha256.compare(release.sha256, Qt::CaseInsensitive) != 0)
        throw AppError(QStringLiteral(
            "The Ares download is damaged (its checksum does not match). Please try again."));
}

} // namespace

QCoro::Task<QString> install(AresRelease release, ProgressCallback progress, CancelHandle cancel) {
    const WorkFolder work;
    const QString archive = work.path() + u'/' + Paths::archiveFileName;

    const std::unique_ptr<FileDownloader, LaterDeleter> downloader(
        new FileDownloader(archive, std::move(progress)));
    // A download that broke off keeps its bytes for the next try, which asks only for the rest.
    downloader->setResume(PartialDownload::prepare(release.downloadURL, release.size));
    downloader->setHashing(!release.sha256.isEmpty());
    try {
        co_await downloader->download(archiveRequest(release.downloadURL), cancel);
    } catch (...) {
        PartialDownload::settle(release.downloadURL, release.size, downloader->kept());
        throw;
    }
    PartialDownload::settle(release.downloadURL, release.size, std::nullopt);
    checkDownload(archive, release, downloader->sha256());

    // From here on a cancel is not looked at: the unpack and the swap run to their end.
    const QString fresh = Paths::inSupport(Paths::aresNewName);
    const QString current = Paths::inSupport(Paths::aresName);
    const QString previous = Paths::inSupport(Paths::aresOldName);

    removeQuietly(fresh);
    std::error_code ec;
    fs::create_directories(fsPath(fresh), ec);
    if (ec) throw PlatformError::fromFileSystem(ec, fresh, Action::Write);
    try {
        co_await unzip(archive, fresh);
    } catch (...) {
        removeQuietly(fresh);
        throw;
    }
    if (!findApp(fresh)) {
        removeQuietly(fresh);
        throw AppError(
            QStringLiteral("The Ares download did not contain ares.app. Please try again."));
    }

    // Only one previous copy is kept.
    removeQuietly(previous);
    const bool hadCurrent = exists(current);
    if (hadCurrent) {
        move(current, previous);
        VersionRecord::keepWith(previous);
    }
    try {
        move(fresh, current);
    } catch (...) {
        // Only a copy this install moved aside goes back; a stale one that survived its
        // deletion stays where it is.
        if (hadCurrent) fs::rename(fsPath(previous), fsPath(current), ec);
        throw;
    }
    VersionRecord::write(release.tag);

    const auto app = findApp(current);
    if (!app) throw AppError(QStringLiteral("Ares was unpacked but ares.app could not be found."));
    co_return *app;
}

} // namespace AresInstaller
