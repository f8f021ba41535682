#include "net/AnswerCache.h"

#include <QDir>
#include <QFileInfo>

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
    m_cache = new QNetworkDiskCache;
    // Qt's 50 MB bound is kept: setting another walks the whole folder at every start, and the
    // few answers kept here are far below either.
    m_cache->setCacheDirectory(folder);
    setCache(m_cache);
}
