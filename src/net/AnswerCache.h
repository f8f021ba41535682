#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QPointer>

class QNetworkReply;

// Qt's own disk cache, for small answers that are asked for again and again (the release list):
// an answer's ETag is kept and sent back as If-None-Match, a 304 is answered from the kept body,
// and an answer still fresh under its max-age is not asked for at all.
//
// One thing Qt does with it is not allowed here: given a 5xx, Qt hands back the kept body as if
// the server had answered it, unless the entry must be revalidated. Here a 5xx stays the answer.
class AnswerCache : public QNetworkDiskCache {
public:
    explicit AnswerCache(QObject* parent = nullptr) : QNetworkDiskCache(parent) {}

    // Qt asks for the kept entry once more when the answer has come: for a reply of this manager
    // that is a 5xx, there is none.
    QNetworkCacheMetaData metaData(const QUrl& url) override;

    void watch(QNetworkReply* reply);

private:
    QList<QPointer<QNetworkReply>> m_replies;
};

// A manager whose every request goes through an AnswerCache in `folder`. Never for large
// downloads: a body is kept whole.
class CachingManager : public QNetworkAccessManager {
public:
    explicit CachingManager(QObject* parent = nullptr);

    // Where the answers are kept; moves there when it changes (another home). No cache until
    // then, nor while the folder cannot be made or written to.
    void keepIn(const QString& folder);
    AnswerCache* answers() const { return m_cache; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    AnswerCache* m_cache = nullptr; // owned by the manager once set
    QString m_folder;
};
