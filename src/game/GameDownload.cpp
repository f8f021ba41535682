#include "game/GameDownloader.h"

#include "errors/AppError.h"
#include "game/RomCheck.h"
#include "install/Paths.h"
#include "install/disk/WorkFolder.h"
#include "net/FileDownloader.h"
#include "net/Http.h"
#include "net/LaterDeleter.h"
#include "net/LinkScheme.h"
#include "net/ReplyStatus.h"
#include "net/Requests.h"
#include "net/WireManager.h"
#include "platform/OutsideText.h"
#include "platform/ServiceAddresses.h"

#include <QNetworkAccessManager>
#include <memory>

namespace GameDownloader {

namespace {

constexpr int sessionTimeoutMs = 30'000;
constexpr qsizetype replyExcerptBytes = 500;
// Ceilings for the two replies held in memory: 16,777,216 bytes for the page and 65,536 for the
// link answer. A reply over its ceiling becomes an error and is not parsed.
constexpr qint64 pageLimit = 16 * 1024 * 1024;
constexpr qint64 linkReplyLimit = 64 * 1024;

// For any reply of the store that could not be read whole; the details say why.
const QString unreadable =
    QStringLiteral("Could not read the Gamestall page. Try again in a moment.");

// A manager made for one call, so its in-memory cookie jar carries the page's cookies to the
// link request and nothing else. Deleted later: replies may still be finishing.
struct PageSession {
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> manager{new WireManager};
    PageSession() { manager->setTransferTimeout(sessionTimeoutMs); }
};

} // namespace

QUrl pageURL() {
    return ServiceAddresses::current().gamePage;
}

QCoro::Task<QString> download(ProgressCallback progress, CancelHandle cancel) {
    const QUrl page = pageURL();
    PageSession session;

    const Http::Reply pageReply =
        co_await Http::send(session.manager.get(), Requests::fromStore(page),
                            QByteArrayLiteral("GET"), {}, cancel, pageLimit);
    if (ReplyStatus::isError(pageReply.status))
        throw AppError(
            QStringLiteral("The Gamestall page answered with error %1.").arg(*pageReply.status));
    // A reply cut off at its limit or that could not be unpacked never reaches the parser: what
    // it would miss is not what went wrong.
    if (pageReply.overLimit) throw AppError(unreadable, Http::overLimitDetails(pageLimit));
    if (pageReply.undecodable) throw AppError(unreadable, *pageReply.undecodable);
    const QString pageText = QString::fromUtf8(pageReply.body);

    const std::optional<QString> token = parseCSRF(pageText);
    if (!token)
        throw AppError(
            QStringLiteral("The Gamestall page has changed: the security token was not found."));
    const std::optional<QString> upload = parseUploadID(pageText);
    if (!upload)
        throw AppError(
            QStringLiteral("The Gamestall page has changed: the file Rivvet64.z64 was not found."));

    const QString pageAddress = QString::fromUtf8(page.toEncoded());
    const QUrl address(pageAddress + QStringLiteral("/file/") + *upload +
                           QStringLiteral("?source=game_download"),
                       QUrl::StrictMode);
    if (!address.isValid()) throw AppError(QStringLiteral("Could not build the download address."));

    const Http::Reply linkReply =
        co_await Http::send(session.manager.get(), Requests::storeForm(address, page),
                            QByteArrayLiteral("POST"), formBody(*token), cancel, linkReplyLimit);
    if (ReplyStatus::isError(linkReply.status))
        throw AppError(QStringLiteral("Gamestall refused the download request (error %1).")
                           .arg(*linkReply.status));
    if (linkReply.overLimit) throw AppError(unreadable, Http::overLimitDetails(linkReplyLimit));
    if (linkReply.undecodable) throw AppError(unreadable, *linkReply.undecodable);
    const QString noLink = QStringLiteral("Gamestall did not return a download link.");
    const std::optional<QUrl> link = readLink(linkReply.body);
    // The excerpt is the server's text: on one line, it cannot pass for a line of ours.
    if (!link)
        throw AppError(noLink, OutsideText::oneLine(
                                   QString::fromUtf8(linkReply.body.left(replyExcerptBytes))));
    LinkScheme::refuseDowngrade(*link, linkReply.url);

    const WorkFolder work(Paths::gameWorkPrefix);
    const QString destination = work.path() + u'/' + Paths::gameFileName;
    // Deleted later, after its own reply has been let go.
    const std::unique_ptr<FileDownloader, LaterDeleter> downloader(
        new FileDownloader(destination, progress));
    // Nothing larger could pass the strict check, so nothing larger is written; the stored game
    // is touched only once the new file has passed it.
    FileExpectation expected;
    expected.limit = {RomCheck::strictLargestSize, RomCheck::wrongSize};
    expected.content = [](const QString& file) { RomCheck::validate(file, true); };
    // No digest: the store publishes none to compare with, so the file is not hashed.
    downloader->setExpectation(std::move(expected));
    co_await downloader->download(Requests::fromStore(*link), cancel);

    install(destination, false);
    co_return Paths::inSupport(Paths::gameFileName);
}

} // namespace GameDownloader
