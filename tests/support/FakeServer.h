#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

class QTcpSocket;
class FakeListener;

// A small HTTP/1.1 server on 127.0.0.1 (random port) that plays the outside services in tests.
// Every answer closes its connection; bodies stream with back-pressure, so large files are fine.
class FakeServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path plus query as sent, e.g. "/file/7?source=game_download"
        QByteArray path;   // without the query
        QList<QPair<QByteArray, QByteArray>> headers;    // in the order received, names as sent
        QByteArray header(const QByteArray& name) const; // case-insensitive, empty if absent
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers{}; // extra headers (Set-Cookie, Location...)
        QByteArray body{};
        QString bodyFile{}; // when set, stream the body from this file instead
        bool sendContentLength =
            true;               // false: no Content-Length, body ends when the connection closes
        qint64 stallAfter = -1; // after N body bytes stop sending but keep the connection open
        qint64 dropAfter = -1;  // after N body bytes close the connection abruptly
        int chunkDelayMs = 0;   // slow body: pause between chunks
        qint64 chunkSize = 64 * 1024;
        // A body of this many filler bytes made as it is sent (endless: kEndless), instead of
        // `body` or `bodyFile`.
        qint64 generatedBytes = -1;
        static constexpr qint64 kEndless = qint64(1) << 62;
        qint64 claimedLength = -1; // sent as Content-Length instead of the body's real size
        bool chunked = false;      // Transfer-Encoding: chunked, no Content-Length

        // The status line and one header, then nothing more.
        bool headersNeverEnd = false;
    };
    using Handler = std::function<Response(const Request&)>;
    // Trusted: certificate signed by the test authority; Untrusted: self-signed.
    enum class Tls { None, Trusted, Untrusted };

    explicit FakeServer(QObject* parent = nullptr);
    ~FakeServer() override;

    bool start(Tls tls = Tls::None);
    quint16 port() const;
    // http(s)://127.0.0.1:PORT/...
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;

    // Exact path match, query ignored; a later registration for the same route replaces it.
    void on(const QByteArray& method, const QString& path, Handler handler);
    void on(const QByteArray& method, const QString& path, Response fixed);

    // Every request received, in order (unmatched ones too: they get a 404).
    QList<Request> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    static Response redirect(const QUrl& to, int status = 302);
    static Response json(const QByteArray& body, int status = 200);

private:
    struct Route {
        QByteArray method;
        QByteArray path;
        Handler handler;
    };
    void adopt(QTcpSocket* socket);
    Response respond(const Request& request);

    FakeListener* m_listener = nullptr;
    Tls m_tls = Tls::None;
    QList<Route> m_routes;
    QList<Request> m_requests;
};
