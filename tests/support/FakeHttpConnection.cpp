/*
 * Answers a single HTTP request on a socket and then ends the connection. Input gathers in m_input
 * until parse() finds a complete request; startResponse() then asks the responder for the answer,
 * settles the body size and the gate's offset, and hands over to sendHead() and pump(). pump() can
 * be entered from the socket's write signals, the gate opening or the chunk timer, so it keeps its
 * place in m_bodySent and checks the state flags on each entry.
 */
#include "FakeHttpConnection.h"

#include "ReplyGate.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Enough to keep the kernel busy without letting the socket's user-space buffer grow.
constexpr qint64 kHighWater = 1024 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

FakeHttpConnection::FakeHttpConnection(QTcpSocket* socket, Responder responder, QObject* parent)
    : QObject(parent), m_socket(socket), m_responder(std::move(responder)) {
    // Ties the socket's lifetime to this object, so deleteLater() below disposes of both.
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &FakeHttpConnection::readRequest);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &FakeHttpConnection::pump);
    // Under TLS, pendingBytes() also counts encrypted bytes, so pump() needs waking when those
    // drain too.
    if (auto* ssl = qobject_cast<QSslSocket*>(m_socket))
        connect(ssl, &QSslSocket::encryptedBytesWritten, this, &FakeHttpConnection::pump);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        // Deletion waits for the event loop; the flag makes any pump() call before then return at
        // once.
        m_finished = true;
        deleteLater();
    });
}

void FakeHttpConnection::readRequest() {
    m_input += m_socket->readAll();
    if (m_answered) return; // one request per connection; anything after it is ignored
    if (auto request = parse()) {
        // Set before the answer starts, because pump() sends nothing while it is false.
        m_answered = true;
        startResponse(*request);
    }
}

// Starts over from the first byte each time more input arrives; nullopt means the request is still
// incomplete.
std::optional<FakeServer::Request> FakeHttpConnection::parse() {
    const qsizetype headEnd = m_input.indexOf("\r\n\r\n");
    if (headEnd < 0) return std::nullopt;
    // Splitting at '\n' leaves a '\r' on the lines, which trimmed() takes off.
    const QList<QByteArray> lines = m_input.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    FakeServer::Request request;
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    const qsizetype query = request.target.indexOf('?');
    // For "/file/7?source=x" the '?' is at 7, so the path is "/file/7".
    request.path = query < 0 ? request.target : request.target.left(query);
    qint64 contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    const qsizetype bodyStart = headEnd + 4;
    // With the blank line found at 100 and a Content-Length of 20, m_input must reach 124 bytes
    // before the request counts as whole.
    if (m_input.size() - bodyStart < contentLength) return std::nullopt;
    request.body = m_input.mid(bodyStart, contentLength);
    return request;
}

void FakeHttpConnection::startResponse(const FakeServer::Request& request) {
    m_response = m_responder(request);
    m_bodySize = m_response.body.size();
    if (!m_response.bodyFile.isEmpty()) {
        m_file.setFileName(m_response.bodyFile);
        if (!m_file.open(QIODevice::ReadOnly)) {
            qWarning("FakeServer: cannot open %s", qPrintable(m_response.bodyFile));
            // Replaces the whole response, so the headers and delays the responder set go too.
            m_response = FakeServer::Response{.status = 500};
            m_bodySize = 0;
        } else {
            m_bodySize = m_file.size();
        }
    }
    // Generated bytes win over a file, and a file over `body`; nextChunk() picks its source in the
    // same order.
    if (m_response.generatedBytes >= 0) m_bodySize = m_response.generatedBytes;
    if (request.method == "HEAD") m_bodySize = 0;

    if (const auto& gate = m_response.gate) {
        using Response = FakeServer::Response;
        const qint64 at = m_response.holdAt;
        // A hold at or past the body's end waits before its last byte.
        const qint64 beforeEnd = qMax<qint64>(m_bodySize - 1, 0);
        // With a body of 1000 bytes, 5000 becomes 999 and 200 stays 200. An empty body gives 0, so
        // the gate then holds back only the end of the reply.
        m_holdAt = at == Response::kBeforeEnd ? beforeEnd : qBound<qint64>(0, at, beforeEnd);
        // Connected before the first heldAt() check, so an opening after it is not missed. The
        // head has usually gone out by then, hence the m_headSent test.
        connect(gate.get(), &ReplyGate::opened, this, [this] {
            if (!m_headSent) sendHead();
            pump();
        });
        if (at == Response::kBeforeHeaders && heldAt(0)) return;
    }
    sendHead();
    pump();
}

// More than a query: each call that finds the reply held also tells the gate it has arrived, and
// pump() may ask again at the same offset.
bool FakeHttpConnection::heldAt(qint64 position) {
    const auto& gate = m_response.gate;
    if (!gate || gate->isOpen() || position < m_holdAt) return false;
    gate->arrive();
    return true;
}

void FakeHttpConnection::sendHead() {
    m_headSent = true;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(m_response.status) + ' ' +
                      reasonPhrase(m_response.status) + "\r\n";
    for (const auto& [name, value] : m_response.headers)
        head += name + ": " + value + "\r\n";
    if (m_response.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else if (m_response.sendContentLength) {
        // A claimed 500 over a body of 100 bytes announces 500, while pump() still sends only 100.
        const qint64 length = m_response.claimedLength >= 0 ? m_response.claimedLength : m_bodySize;
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (m_response.headersNeverEnd) {
        // Keeps the status line with its line break and adds one header without the closing blank
        // line, so the client goes on waiting for the head.
        m_socket->write(head.left(head.indexOf("\r\n") + 2) + "X-Slow: 1\r\n");
        m_paused = true; // for good: no body follows
        return;
    }
    m_socket->write(head);
}

qint64 FakeHttpConnection::pendingBytes() const {
    qint64 pending = m_socket->bytesToWrite();
    // Encrypting moves bytes out of the plain buffer before they reach the network, so the plain
    // count alone would look drained too early.
    if (auto* ssl = qobject_cast<QSslSocket*>(m_socket)) pending += ssl->encryptedBytesToWrite();
    return pending;
}

// The file is read in sequence and whatever is read is sent, so its position keeps step with
// m_bodySent. The result may be shorter than `size`.
QByteArray FakeHttpConnection::nextChunk(qint64 size) {
    if (m_response.generatedBytes >= 0) return QByteArray(size, 'x');
    if (m_file.isOpen()) return m_file.read(size);
    return m_response.body.mid(m_bodySent, size);
}

// Writes until kHighWater bytes are waiting, then returns and relies on the write signals to be
// called again.
void FakeHttpConnection::pump() {
    if (!m_answered || !m_headSent || m_finished || m_paused) return;
    while (pendingBytes() < kHighWater) {
        // Checked ahead of the drop, the stall and the normal end, so a shut gate delays those as
        // well.
        if (heldAt(m_bodySent)) return;
        const qint64 drop = m_response.dropAfter;
        const qint64 stall = m_response.stallAfter;
        if (drop >= 0 && m_bodySent >= drop) {
            // Hand everything sent so far to the kernel first, then cut the connection.
            if (pendingBytes() > 0) return;
            m_finished = true;
            m_socket->abort();
            deleteLater();
            return;
        }
        if (stall >= 0 && m_bodySent >= stall) return; // keep the connection open, send nothing
        if (m_bodySent >= m_bodySize) {
            // Set before the final writes, so signals from flushing them cannot send the end
            // marker twice.
            m_finished = true;
            if (m_response.chunked) m_socket->write("0\r\n\r\n");
            m_socket->disconnectFromHost(); // flushes what is buffered, then closes
            return;
        }
        // Cuts the chunk at the nearest boundary so that the checks above meet it exactly: with
        // dropAfter 70000 and 65536-byte chunks, the second chunk is 4464 bytes. The checks
        // already passed keep `limit` above m_bodySent.
        qint64 limit = m_bodySize;
        if (m_holdAt >= 0 && !m_response.gate->isOpen() && m_bodySent < m_holdAt)
            limit = qMin(limit, m_holdAt);
        if (drop >= 0) limit = qMin(limit, drop);
        if (stall >= 0) limit = qMin(limit, stall);
        // At least one byte is asked for, so an empty result can only mean that the source ran
        // out.
        const QByteArray chunk =
            nextChunk(qMin(qMax<qint64>(m_response.chunkSize, 1), limit - m_bodySent));
        if (chunk.isEmpty()) { // the file shrank under us: end the body here
            m_bodySize = m_bodySent;
            continue;
        }
        if (m_response.chunked)
            m_socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        else
            m_socket->write(chunk);
        // Counts body bytes without the chunk framing, so the hold, drop and stall offsets mean
        // the same in both modes.
        m_bodySent += chunk.size();
        if (m_response.chunkDelayMs > 0) {
            // Keeps write signals from sending the next chunk before the timer fires.
            m_paused = true;
            QTimer::singleShot(m_response.chunkDelayMs, this, [this] {
                m_paused = false;
                pump();
            });
            return;
        }
    }
}
