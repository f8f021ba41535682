#include "net/AnswerCache.h"

#include "net/ReplyStatus.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>

namespace {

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
    // In a folder it cannot write to, Qt's cache would warn on every answer: then there is none,
    // and every request goes to the network as it did without one.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) {
        setCache(nullptr); // deletes the one it had
        m_cache = nullptr;
        return;
    }
    // The manager owns its cache: given a new one, it deletes the one it had.
    m_cache = new AnswerCache;
    // Qt's 50 MB bound is kept: setting another walks the whole folder at every start, and the
    // few answers kept here are far below either.
    m_cache->setCacheDirectory(folder);
    setCache(m_cache);
}

QNetworkReply* CachingManager::createRequest(Operation op, const QNetworkRequest& request,
                                             QIODevice* outgoingData) {
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    if (m_cache) m_cache->watch(reply);
    return reply;
}
