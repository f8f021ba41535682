#pragma once

#include "net/WireManager.h"

#include <QNetworkDiskCache>

// A manager whose every request goes through Qt's disk cache in a folder, for small answers that
// are asked for again and again (the release list): an answer's ETag is kept and sent back as
// If-None-Match, a 304 is answered from the kept body, and an answer still fresh under its
// max-age is not asked for at all. A 5xx stays the answer: our replies never answer an error
// from the cache (see WireCache). Never for large downloads: a body is kept whole.
class CachingManager : public WireManager {
public:
    explicit CachingManager(QObject* parent = nullptr) : WireManager(parent) {}

    // Where the answers are kept; moves there when it changes (another home). No cache until
    // then, nor while the folder cannot be made or written to.
    void keepIn(const QString& folder);
    QNetworkDiskCache* answers() const { return m_cache; }

private:
    QNetworkDiskCache* m_cache = nullptr; // owned by the manager once set
    QString m_folder;
};
