#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

// How one of our HTTP/1.1 requests goes out: where its connection goes, and the bytes of its
// head.
namespace WireRequest {

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Route {
    QString host; // what the connection is made to: the server, or a plain-http request's proxy
    quint16 port = 0;
    bool tls = false;
    // What the socket itself goes through (a tunnel for https, SOCKS): NoProxy when none, or
    // when the request goes to an HTTP proxy as an absolute address.
    QNetworkProxy socketProxy{QNetworkProxy::NoProxy};
    bool absoluteForm = false; // the request line names the whole address (HTTP proxy)
};

// The route to `url` through `proxy` (one the manager's settings chose for it).
Route routeTo(const QUrl& url, const QNetworkProxy& proxy);

// The head of the request: its request line, Host, the request's own headers (those that could
// break the head out of their line are left out), `extra` (cookies, cache conditions),
// Content-Length where a body goes or is expected, and Connection: close. One request goes on
// each connection: nothing is kept open for another.
QByteArray head(const QByteArray& verb, const QNetworkRequest& request, const Route& route,
                qint64 bodySize, const Headers& extra);

} // namespace WireRequest
