/*
 * Accepts connections on a loopback port and answers them from a list of routes. start() creates
 * the listener, whose callback adopt() wraps each socket in a FakeHttpConnection; that object
 * calls respond() once its request is complete. Routes are looked up per request, so they may be
 * added or replaced after start().
 */
#include "FakeServer.h"

#include "FakeHttpConnection.h"
#include "TestTls.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <optional>

// Qt 6.4 has no QSslServer: accept plain sockets and start the server side of TLS ourselves.
class FakeListener : public QTcpServer {
public:
    FakeListener(std::optional<TestTls::Identity> identity,
                 std::function<void(QTcpSocket*)> onSocket, QObject* parent)
        : QTcpServer(parent), m_identity(std::move(identity)), m_onSocket(std::move(onSocket)) {}

protected:
    // Without an identity the socket stays plain. A socket that cannot take the descriptor is
    // deleted here, since no connection object owns it yet.
    void incomingConnection(qintptr descriptor) override {
        if (!m_identity) {
            auto* socket = new QTcpSocket;
            if (!socket->setSocketDescriptor(descriptor)) return delete socket;
            m_onSocket(socket);
            return;
        }
        auto* socket = new QSslSocket;
        if (!socket->setSocketDescriptor(descriptor)) return delete socket;
        socket->setLocalCertificate(m_identity->certificate);
        socket->setPrivateKey(m_identity->key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        // The connection attaches its signal handlers before the handshake starts, so they are in
        // place when the first decrypted bytes arrive.
        m_onSocket(socket);
        socket->startServerEncryption();
    }

private:
    std::optional<TestTls::Identity> m_identity;
    std::function<void(QTcpSocket*)> m_onSocket;
};

QByteArray FakeServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

FakeServer::FakeServer(QObject* parent) : QObject(parent) {}

FakeServer::~FakeServer() = default;

// Returns false if the server is already listening. After a failed listen the pointer is cleared,
// so start() can be called again and port() returns 0.
bool FakeServer::start(Tls tls) {
    if (m_listener) return false;
    m_tls = tls;
    std::optional<TestTls::Identity> identity;
    if (tls == Tls::Trusted) identity = TestTls::trustedServer();
    if (tls == Tls::Untrusted) identity = TestTls::untrustedServer();
    m_listener = new FakeListener(
        std::move(identity), [this](QTcpSocket* socket) { adopt(socket); }, this);
    if (!m_listener->listen(QHostAddress::LocalHost, 0)) {
        qWarning("FakeServer: cannot listen: %s", qPrintable(m_listener->errorString()));
        delete m_listener;
        m_listener = nullptr;
        return false;
    }
    return true;
}

quint16 FakeServer::port() const {
    return m_listener ? m_listener->serverPort() : 0;
}

QUrl FakeServer::url(const QString& pathAndQuery) const {
    const QString scheme = m_tls == Tls::None ? QStringLiteral("http") : QStringLiteral("https");
    // The path is substituted last, so a percent sequence in it, such as "%2B", is not taken for a
    // placeholder.
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port()).arg(pathAndQuery));
}

// Paths are compared as raw bytes with the path the client sent, without percent-decoding.
void FakeServer::on(const QByteArray& method, const QString& path, Handler handler) {
    const QByteArray rawPath = path.toUtf8();
    for (Route& route : m_routes) {
        if (route.method == method && route.path == rawPath) {
            route.handler = std::move(handler);
            return;
        }
    }
    m_routes.append({method, rawPath, std::move(handler)});
}

void FakeServer::on(const QByteArray& method, const QString& path, Response fixed) {
    on(method, path, [fixed](const Request&) { return fixed; });
}

FakeServer::Response FakeServer::redirect(const QUrl& to, int status) {
    Response response;
    response.status = status;
    response.headers.append({QByteArray("Location"), to.toEncoded()});
    return response;
}

FakeServer::Response FakeServer::json(const QByteArray& body, int status) {
    Response response;
    response.status = status;
    response.headers.append(
        {QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")});
    response.body = body;
    return response;
}

// The server is the connection's parent, so a connection still open is destroyed with it and the
// captured pointer does not outlive the server.
void FakeServer::adopt(QTcpSocket* socket) {
    new FakeHttpConnection(
        socket, [this](const Request& request) { return respond(request); }, this);
}

// The request is logged before a route is sought, so a handler already finds its own request in
// requests(). Methods must match exactly: a HEAD request does not use a GET route.
FakeServer::Response FakeServer::respond(const Request& request) {
    m_requests.append(request);
    for (const Route& route : m_routes) {
        if (route.method == request.method && route.path == request.path)
            return route.handler(request);
    }
    Response notFound;
    notFound.status = 404;
    notFound.body = "no route for " + request.method + ' ' + request.path;
    return notFound;
}

#include "moc_FakeServer.cpp"
