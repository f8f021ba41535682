#include "install/release/ReleaseListRequest.h"

#include "net/AnswerCache.h"
#include "net/Requests.h"
#include "platform/InstanceKey.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace ReleaseListRequest {

namespace {

CachingManager* manager() {
    static QPointer<CachingManager> manager;
    if (!manager) {
        manager = new CachingManager(QCoreApplication::instance());
        // Gone while the application still exists, as Http::sharedManager's.
        qAddPostRoutine([] { delete manager.data(); });
    }
    // Follows the home it runs in, which tests change.
    const bool deleted = !QFileInfo::exists(cacheFolder());
    if (InstanceKey::ensureFolder()) manager->keepIn(cacheFolder());
    // A reset deleted the kept answers, but Qt's cache still holds the last one in memory and
    // would revalidate it or even answer from it: it forgets that one and lays out its folder
    // again.
    if (deleted && manager->answers()) {
        manager->answers()->clear();
        manager->answers()->setCacheDirectory(cacheFolder());
    }
    return manager;
}

} // namespace

QString cacheFolder() {
    return InstanceKey::folder() + QStringLiteral("/release-lists");
}

QCoro::Task<Http::Reply> send(QUrl url, ApiAccess access, CancelHandle cancel, qint64 maxBodyBytes,
                              bool fresh) {
    CachingManager* through = manager();
    if (fresh && through->answers()) through->answers()->remove(url);
    QNetworkRequest request = Requests::releaseList(url);
    const std::optional<QByteArray> token = access.tokenFor(url);
    // Http::send follows each redirect itself and sends no Authorization on to where it points.
    if (token) request.setRawHeader("Authorization", "Bearer " + *token);
    co_return co_await Http::send(through, request, QByteArrayLiteral("GET"), {}, cancel,
                                  maxBodyBytes);
}

} // namespace ReleaseListRequest
