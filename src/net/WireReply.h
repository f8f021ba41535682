#pragma once

#include "net/ByteQueue.h"
#include "net/WireCache.h"
#include "net/WireParser.h"

#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QSslError>
#include <QTimer>
#include <memory>

class QTcpSocket;

// An HTTP/1.1 exchange of our own, in the shape of a QNetworkReply: one request on one
// connection (plain or TLS, through the proxy chosen for it), its answer read only as fast as it
// is taken, for every status. Qt 6.4's HTTP layer reads a 401 or 407 body whole before it tells
// of the answer at all; here such an answer ends at its headers, as no request of ours
// authenticates. Redirects are reported, not followed (their Location is in the headers).
//
// Our read buffer (setReadBufferSize) and the socket's bound what is held of a body at once;
// while ours is full the socket is not read, so the server is held back by TCP itself.
class WireReply : public QNetworkReply {
    Q_OBJECT
public:
    struct Setup {
        QByteArray verb;
        QByteArray body; // sent whole, after the head
        // A sequential device whose rest of the body is still to come: the request goes once it
        // has ended (its read channel finished, or the request's Content-Length reached).
        QPointer<QIODevice> bodyStillComing;
        QNetworkProxy proxy{QNetworkProxy::NoProxy};
        QPointer<QNetworkCookieJar> cookies; // none: no cookies sent or kept
        QPointer<QAbstractNetworkCache> cache;
    };
    WireReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
              Setup setup, QObject* parent = nullptr);
    ~WireReply() override;

    void abort() override;
    void close() override;
    void setReadBufferSize(qint64 size) override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }
    void ignoreSslErrors() override;

    // Bytes read from the connection so far, head and framing included.
    qint64 bytesFromConnection() const { return m_fromConnection; }

    // What the socket may hold for us beyond our own read buffer.
    static constexpr qint64 kSocketBuffer = 256 * 1024;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 skipData(qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void start();
    bool bodyIsIn();
    void connectSocket();
    void sendRequest();
    void schedulePump();
    void pump();
    bool pumpHead();
    void pumpBody();
    void pumpKept();
    void takeHead();
    void showHead(int status, const QByteArray& reason, const WireCache::Headers& headers);
    void keepCookies(const WireCache::Headers& headers);
    void answerFromKept(const QNetworkCacheMetaData& kept);
    void deliver(const QByteArray& body);
    void announce(bool delivered, const QPointer<WireReply>& self);
    void complete();
    void failFromParser();
    void onSocketError();
    void onSslErrors(const QList<QSslError>& errors);
    void fail(NetworkError error, const QString& text);
    void finish();
    void dropConnection();
    void dropUnfinishedKeep();
    QByteArray readConnection(qint64 most);
    bool connectionAtEnd() const;
    qint64 room() const;
    void stillMoving();

    Setup m_setup;
    WireCache::Use m_use;
    std::unique_ptr<QIODevice> m_keptBody; // the kept answer's body, while it may be the answer
    QIODevice* m_keeping = nullptr;        // where the cache takes this answer as it comes
    QTcpSocket* m_socket = nullptr;
    WireParser m_parser;
    ByteQueue m_queue;
    QTimer m_idle; // the request's transfer time-out: ends it after so long without progress
    qint64 m_fromConnection = 0;
    qint64 m_received = 0;
    qint64 m_total = -1;
    qint64 m_headSize = 0;
    qint64 m_written = 0;
    bool m_peerClosed = false;
    bool m_pumpQueued = false;
    bool m_ignoreSslErrors = false;
    bool m_fromKept = false;
    bool m_bodyEnded = false; // bodyStillComing has finished its read channel
};
