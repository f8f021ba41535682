#include "install/AresInstaller.h"

#include "errors/AppError.h"
#include "install/release/ReleaseList.h"
#include "install/release/ReleaseListRequest.h"
#include "install/release/ReleaseSource.h"
#include "net/Http.h"
#include "net/LinkScheme.h"
#include "net/ReplyStatus.h"
#include "net/Requests.h"
#include "platform/OutsideText.h"
#include "platform/ServiceAddresses.h"

#include <QDateTime>

namespace AresInstaller {

namespace {

constexpr qint64 releaseListLimit = 8 * 1024 * 1024;

// Only web addresses are fetched; the reply is outside input.
std::optional<QUrl> webAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() != u"https" && url.scheme() != u"http") return std::nullopt;
    return url;
}

// GitHub's limit for requests without an account, told by its x-ratelimit-* headers.
bool rateLimited(const Http::Reply& reply) {
    // A 403 can also be a plain refusal, so the status counts only together with a remaining quota
    // of zero.
    return (reply.status == 403 || reply.status == 429) &&
           reply.header("x-ratelimit-remaining").trimmed() == "0";
}

QString rateLimitDetails(const Http::Reply& reply) {
    QString details =
        QStringLiteral("GitHub allows 60 requests an hour from one address without an account.");
    bool valid = false;
    const qint64 reset = reply.header("x-ratelimit-reset").trimmed().toLongLong(&valid);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(valid ? reset : 0).toLocalTime();
    // A number past what a calendar holds is no time: nothing is said of it.
    if (valid && reset > 0 && at.isValid() && at.date().year() <= 9999) {
        details +=
            QStringLiteral(" The limit resets at %1.").arg(at.toString(QStringLiteral("HH:mm")));
    }
    return details;
}

// The release list in `reply`; `tokenFrom` names the variable of a token the request carried.
ReleaseList::APIRelease readList(const Http::Reply& reply, const QString& tokenFrom) {
    if (ReplyStatus::isError(reply.status)) {
        QString details;
        if (rateLimited(reply))
            details = rateLimitDetails(reply);
        else if (reply.status == 401 && !tokenFrom.isEmpty())
            details = QStringLiteral("GitHub refused the token in %1.").arg(tokenFrom);
        throw AppError(
            QStringLiteral("GitHub answered with error %1 when asking for the latest Ares.")
                .arg(*reply.status),
            details);
    }
    const QString unreadable = QStringLiteral("Could not read the Ares release list.");
    if (reply.overLimit) throw AppError(unreadable, Http::overLimitDetails(releaseListLimit));
    if (reply.undecodable) throw AppError(unreadable, *reply.undecodable);
    try {
        return ReleaseList::decode(reply.body);
    } catch (const ReleaseList::Unreadable& e) {
        throw AppError(unreadable, e.description);
    }
}

} // namespace

QUrl latestURL() {
    return latestURL(ReleaseSource::current());
}

QUrl latestURL(const ReleaseSource& source) {
    QUrl url = ServiceAddresses::current().githubApi;
    QString path = url.path();
    // A base path of "/api/v3/" becomes "/api/v3", so the appended part does not bring in a double
    // slash.
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/repos/%1/releases/latest").arg(source.repository));
    return url;
}

QCoro::Task<AresRelease> fetchLatest(CancelHandle cancel) {
    return fetchLatest(ReleaseSource::current(), std::move(cancel));
}

QCoro::Task<AresRelease> fetchLatest(ReleaseSource source, CancelHandle cancel) {
    return fetchLatest(std::move(source), ApiAccess::current(), std::move(cancel));
}

QCoro::Task<AresRelease> fetchLatest(ReleaseSource source, ApiAccess access, CancelHandle cancel) {
    const QUrl url = latestURL(source);
    Http::Reply reply = co_await ReleaseListRequest::send(url, access, cancel, releaseListLimit);
    // Only the first request carries a token; an answer after a redirect did not see it.
    const auto tokenSeenBy = [&](const Http::Reply& r) {
        return access.tokenFor(url) && r.url == url ? access.variable : QString();
    };
    ReleaseList::APIRelease release;
    std::exception_ptr failure;
    try {
        release = readList(reply, tokenSeenBy(reply));
    } catch (const AppError&) {
        failure = std::current_exception();
    }
    if (failure && reply.fromCache) {
        // A kept list that no longer reads is dropped, and the network asked once.
        reply = co_await ReleaseListRequest::send(url, access, cancel, releaseListLimit, true);
        release = readList(reply, tokenSeenBy(reply));
    } else if (failure) {
        std::rethrow_exception(failure);
    }

    for (const ReleaseList::APIAsset& asset : std::as_const(release.assets)) {
        if (!source.matches(asset.name)) continue;
        // The first matching asset decides, even when its address is unusable.
        if (const auto address = webAddress(asset.browserDownloadURL)) {
            LinkScheme::refuseDowngrade(*address, reply.url);
            co_return AresRelease{release.tagName, asset.name, *address, asset.size, asset.sha256};
        }
        break;
    }
    QStringList names;
    for (const ReleaseList::APIAsset& asset : std::as_const(release.assets))
        names.append(OutsideText::oneLine(asset.name)); // one name per line, whatever it holds
    throw AppError(source.noDownloadMessage(release.tagName), names.join(u'\n'));
}

} // namespace AresInstaller
