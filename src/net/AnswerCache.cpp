#include "net/AnswerCache.h"

#include "net/ReplyStatus.h"

#include <QNetworkReply>

namespace {

// More than any answer kept here (the release list stops at 8 MiB).
constexpr qint64 kMaximumCacheSize = 16 * 1024 * 1024;

bool isServerError(const QNetworkReply* reply) {
    const std::optional<int> status = ReplyStatus::httpStatus(reply);
    return status && *status >= 500 && *status <= 599;
}

} // namespace

QNetworkCacheMetaData AnswerCache::metaData(const QUrl& url) {
    m_replies.removeAll(nullptr);
    for (const QPointer<QNetworkReply>& reply : std::as_const(m_replies)) {
        // Before an answer the reply has no status; a 304 has its own.
        if (!reply->isFinished() && reply->url() == url && isServerError(reply)) return {};
    }
    return QNetworkDiskCache::metaData(url);
}

void AnswerCache::watch(QNetworkReply* reply) {
    m_replies.removeAll(nullptr);
    m_replies.append(reply);
}

CachingManager::CachingManager(QObject* parent) : QNetworkAccessManager(parent) {}

void CachingManager::keepIn(const QString& folder) {
    if (m_cache && m_folder == folder) return;
    m_folder = folder;
    // The manager owns its cache: given a new one, it deletes the one it had.
    m_cache = new AnswerCache;
    // The folder first: a size without one makes the cache complain that it has none.
    m_cache->setCacheDirectory(folder);
    m_cache->setMaximumCacheSize(kMaximumCacheSize);
    setCache(m_cache);
}

QNetworkReply* CachingManager::createRequest(Operation op, const QNetworkRequest& request,
                                             QIODevice* outgoingData) {
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    if (m_cache) m_cache->watch(reply);
    return reply;
}
