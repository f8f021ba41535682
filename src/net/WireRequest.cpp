/*
 * Decides where one HTTP request connects and writes the text that opens it. routeTo comes first:
 * its Route fixes host, port, TLS and proxy, and its absoluteForm flag then tells head which form
 * of the address the request line needs. The functions share no state, so each result depends on
 * the arguments alone.
 */
#include "net/WireRequest.h"

#include <QUrl>

namespace WireRequest {

namespace {

// Set by the reply itself, whatever the request says.
bool isOurs(const QByteArray& name) {
    static const QByteArrayList ours = {"host",
                                        "connection",
                                        "content-length",
                                        "transfer-encoding",
                                        "keep-alive",
                                        "proxy-connection",
                                        "te",
                                        "upgrade"};
    // Header names are compared in lower case, since HTTP ignores their case; a caller's
    // "Content-Length" is dropped here, so it can't contradict the one head works out.
    return ours.contains(name.toLower());
}

// A name or value that would end its line, or a name that is no name.
bool breaksTheHead(const QByteArray& name, const QByteArray& value) {
    if (name.isEmpty()) return true;
    // Where char is signed, bytes from 0x80 up are negative and so are refused along with controls
    // and spaces.
    for (const char c : name)
        if (c <= ' ' || c == ':' || c == 0x7f) return true;
    return value.contains('\r') || value.contains('\n') || value.contains('\0');
}

QByteArray hostHeader(const QUrl& url) {
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without brackets; they go back on so its colons can't be mistaken
    // for the port's: "::1" with port 8080 becomes "[::1]:8080".
    if (host.contains(':')) host = '[' + host + ']';
    const int defaultPort = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80;
    // Port 443 is left out for https, but https on port 80 is written as ":80".
    if (url.port() != -1 && url.port() != defaultPort) host += ':' + QByteArray::number(url.port());
    return host;
}

QByteArray target(const QUrl& url, bool absoluteForm) {
    if (absoluteForm) return url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty()) path = "/";
    if (url.hasQuery()) path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    return path;
}

} // namespace

Route routeTo(const QUrl& url, const QNetworkProxy& proxy) {
    Route route;
    route.tls = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    route.host = url.host();
    route.port = quint16(url.port(route.tls ? 443 : 80));
    switch (proxy.type()) {
    case QNetworkProxy::HttpProxy:
    case QNetworkProxy::HttpCachingProxy:
        if (!route.tls) {
            // A plain request goes to the proxy itself, naming the whole address.
            route.host = proxy.hostName();
            route.port = proxy.port();
            route.absoluteForm = true;
        } else if (proxy.type() == QNetworkProxy::HttpProxy) {
            route.socketProxy = proxy; // a tunnel (CONNECT) made by the socket
        }
        break;
    case QNetworkProxy::Socks5Proxy:
        route.socketProxy = proxy;
        break;
    default:
        break;
    }
    return route;
}

QByteArray head(const QByteArray& verb, const QNetworkRequest& request, const Route& route,
                qint64 bodySize, const Headers& extra) {
    const QUrl url = request.url();
    QByteArray out;
    out.reserve(1024);
    out += verb + ' ' + target(url, route.absoluteForm) + " HTTP/1.1\r\n";
    out += "Host: " + hostHeader(url) + "\r\n";
    const auto add = [&out](const QByteArray& name, const QByteArray& value) {
        // The `extra` headers pass this filter too; a header that fails is dropped whole and the
        // rest still go.
        if (isOurs(name) || breaksTheHead(name, value)) return;
        out += name + ": " + value + "\r\n";
    };
    for (const QByteArray& name : request.rawHeaderList())
        add(name, request.rawHeader(name));
    for (const auto& [name, value] : extra)
        add(name, value);
    // A request that carries a body, or whose verb expects one, says how long it is.
    if (bodySize > 0 || verb == "POST" || verb == "PUT" || verb == "PATCH")
        out += "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
    // The empty line ends the head, so nothing may be added after it but the body.
    out += "Connection: close\r\n\r\n";
    return out;
}

} // namespace WireRequest
