#pragma once

#include <QAbstractNetworkCache>
#include <QDateTime>
#include <QList>
#include <QNetworkCacheMetaData>
#include <QNetworkRequest>
#include <QPair>
#include <optional>

// When our HTTP replies answer from a manager's cache, ask it to confirm a kept answer, or keep
// a new one. Only GET answers are kept, and only a 200 that allows it; a kept answer is given
// without asking while it is fresh under its max-age or Expires, and otherwise only once the
// server confirms it with a 304. Nothing else (no error answer, no 5xx) is ever answered from it.
namespace WireCache {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// What to do with the kept answer, if any, for a request.
struct Use {
    QNetworkCacheMetaData kept; // invalid when there is none to use
    bool withoutAsking = false; // fresh (or the request prefers the cache): no request at all
};
Use lookUp(QAbstractNetworkCache* cache, const QNetworkRequest& request, const QByteArray& verb,
           const QDateTime& now);

// The conditions that ask the server whether `kept` is still its answer.
Headers conditionsFor(const QNetworkCacheMetaData& kept);

// How the answer to `request` is kept, or nothing when it is not to be kept.
std::optional<QNetworkCacheMetaData> toKeep(const QNetworkRequest& request, const QByteArray& verb,
                                            int status, const QByteArray& reason,
                                            const Headers& headers, const QDateTime& now);

// `kept`, confirmed by a 304 that came with `headers`: its headers and lifetime renewed.
QNetworkCacheMetaData confirmed(const QNetworkCacheMetaData& kept, const Headers& headers,
                                const QDateTime& now);

// Whether an answer with these headers may not be kept at all (Cache-Control: no-store).
bool forbidsKeeping(const Headers& headers);

} // namespace WireCache
