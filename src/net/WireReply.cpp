/*
 * Carries out one HTTP request on a socket of its own, or answers it from the cache, and shows the
 * result as a QNetworkReply. Once the request's body is in, start looks in the cache and otherwise
 * connects; sendRequest writes the request, and from then on pump moves bytes from the socket
 * through m_parser into m_queue, where readData takes them. A full queue stops the reading, and
 * each read from it schedules another pump. The end comes through complete or fail, or straight
 * from a kept body, and all of them go through finish. A slot may delete the reply during a
 * signal, which is why a QPointer is checked after many of the emits.
 */
#include "net/WireReply.h"

#include "net/WireErrors.h"
#include "net/WireRequest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkCookie>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

namespace {

// A head is read in pieces of this size; its bounds are the parser's.
constexpr qint64 kHeadPiece = 16 * 1024;
// Without a read buffer size (0: unbounded, as Qt has it) a body is taken in pieces of this
// size, as fast as it comes.
constexpr qint64 kUnboundedPiece = 1024 * 1024;
// At least this much is read from the connection at a time, framing included.
constexpr qint64 kLeastPiece = 16 * 1024;

// For the operations named here the verb is fixed; `given` counts only for the others, such as a
// custom operation.
QByteArray verbOf(QNetworkAccessManager::Operation operation, const QByteArray& given) {
    switch (operation) {
    case QNetworkAccessManager::HeadOperation:
        return "HEAD";
    case QNetworkAccessManager::GetOperation:
        return "GET";
    case QNetworkAccessManager::PutOperation:
        return "PUT";
    case QNetworkAccessManager::PostOperation:
        return "POST";
    case QNetworkAccessManager::DeleteOperation:
        return "DELETE";
    default:
        return given;
    }
}

} // namespace

WireReply::WireReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                     Setup setup, QObject* parent)
    : QNetworkReply(parent), m_setup(std::move(setup)) {
    m_setup.verb = verbOf(operation, m_setup.verb);
    // Made after the verb is settled, since the parser must know from the start that an answer to
    // HEAD has no body.
    m_parser = WireParser(m_setup.verb == "HEAD");
    setOperation(operation);
    setRequest(request);
    setUrl(request.url());
    // Unbuffered: every read comes to readData, so what a reader takes is room for more at once.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_idle.setSingleShot(true);
    // A transfer time-out thus ends the reply just as a caller's abort does, with
    // OperationCanceledError.
    connect(&m_idle, &QTimer::timeout, this, &WireReply::abort);
    // Each arrival calls start again, which returns until bodyIsIn finds the body whole. A device
    // that is destroyed counts as ended, so the request goes out with what had come.
    if (QIODevice* coming = m_setup.bodyStillComing) {
        connect(coming, &QIODevice::readyRead, this, &WireReply::start);
        connect(coming, &QIODevice::readChannelFinished, this, [this] {
            m_bodyEnded = true;
            start();
        });
        connect(coming, &QObject::destroyed, this, [this] {
            m_bodyEnded = true;
            start();
        });
    }
    // Started on the next turn of the loop: the caller connects to the signals first.
    QMetaObject::invokeMethod(this, &WireReply::start, Qt::QueuedConnection);
}

// Gathers the request's body and says whether it is whole: when its device has ended or is closed,
// or when the stated Content-Length is reached. With a length of 10, 4 bytes give false; 8 more
// make 12, which are cut to 10, so that the body matches the length stated.
bool WireReply::bodyIsIn() {
    QIODevice* coming = m_setup.bodyStillComing;
    if (!coming) return true;
    if (coming->isOpen()) m_setup.body += coming->readAll();
    bool known = false;
    const qint64 length = request().header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (!m_bodyEnded && !(known && m_setup.body.size() >= length) && coming->isOpen()) return false;
    if (known && m_setup.body.size() > length) m_setup.body.truncate(length);
    // From here on the device's signals must not reach start, and the null pointer makes a later
    // call return true at once.
    coming->disconnect(this);
    m_setup.bodyStillComing = nullptr;
    return true;
}

// A reply deleted in mid-transfer must not leave a half-written entry prepared in the cache, nor a
// socket that still signals to it.
WireReply::~WireReply() {
    dropUnfinishedKeep();
    dropConnection();
}

void WireReply::start() {
    // Reached from the queued call and from the signals of the body's device, so it must do
    // nothing once there is a socket, a kept answer or an end.
    if (isFinished() || m_socket || m_fromKept || !bodyIsIn()) return;
    // Without a time-out the interval stays 0, which stillMoving takes as a sign not to start the
    // timer.
    if (request().transferTimeout() > 0) {
        m_idle.setInterval(request().transferTimeout());
        m_idle.start();
    }
    m_use =
        WireCache::lookUp(m_setup.cache, request(), m_setup.verb, QDateTime::currentDateTimeUtc());
    if (m_use.kept.isValid()) {
        // Opened now: while the server is asked, the kept body may go from the cache.
        m_keptBody.reset(m_setup.cache->data(request().url()));
        // With no body to show, the kept answer is forgotten altogether. Otherwise sendRequest
        // would add its conditions, and a 304 would leave nothing to answer with.
        if (!m_keptBody) m_use = {};
    }
    if (m_use.withoutAsking) {
        answerFromKept(m_use.kept);
        return;
    }
    if (request().attribute(QNetworkRequest::CacheLoadControlAttribute).toInt() ==
        QNetworkRequest::AlwaysCache) {
        // Asked for the cache alone (off-line), with nothing kept: as Qt says it.
        fail(ContentNotFoundError,
             QCoreApplication::translate("QNetworkAccessCacheBackend", "Error opening %1")
                 .arg(request().url().toString()));
        return;
    }
    connectSocket();
}

void WireReply::connectSocket() {
    const WireRequest::Route route = WireRequest::routeTo(request().url(), m_setup.proxy);
    QSslSocket* tls = route.tls ? new QSslSocket(this) : nullptr;
    m_socket = tls ? tls : new QTcpSocket(this);
    m_socket->setProxy(route.socketProxy);
    // Bounds what the socket takes in by itself. When pump stops reading, this buffer fills and
    // TCP then holds the server back.
    m_socket->setReadBufferSize(kSocketBuffer);
    connect(m_socket, &QAbstractSocket::readyRead, this, &WireReply::pump);
    // The end is only noted here: bytes may still wait in the socket, and connectionAtEnd is true
    // once they are read.
    connect(m_socket, &QAbstractSocket::disconnected, this, [this] {
        m_peerClosed = true;
        pump();
    });
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &WireReply::onSocketError);
    connect(m_socket, &QAbstractSocket::bytesWritten, this, [this](qint64 bytes) {
        stillMoving();
        const qint64 before = m_written;
        m_written += bytes;
        // The socket counts the head and the body together, and only the body is reported. With a
        // head of 200 bytes and a body of 1000, 150 bytes written report nothing, and 550 more
        // report 500 of 1000.
        const qint64 body = m_setup.body.size();
        if (body > 0 && m_written > m_headSize && before < m_headSize + body)
            emit uploadProgress(qMin(body, m_written - m_headSize), body);
    });
    if (!tls) {
        connect(m_socket, &QAbstractSocket::connected, this, &WireReply::sendRequest);
        m_socket->connectToHost(route.host, route.port);
        return;
    }
    QSslConfiguration configuration = request().sslConfiguration();
    // HTTP/1.1 only: HTTP/2 is not spoken here.
    configuration.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
    tls->setSslConfiguration(configuration);
    connect(tls, &QSslSocket::encrypted, this, [this] {
        setAttribute(QNetworkRequest::ConnectionEncryptedAttribute, true);
        emit encrypted();
        sendRequest();
    });
    connect(tls, &QSslSocket::sslErrors, this, &WireReply::onSslErrors);
    // The server's own name is the one its certificate must carry (and the SNI name).
    tls->connectToHostEncrypted(route.host, route.port, request().url().host());
}

void WireReply::sendRequest() {
    WireRequest::Headers extra;
    const QUrl url = request().url();
    const bool ownCookies = request().hasRawHeader("Cookie");
    const bool automaticCookies =
        request().attribute(QNetworkRequest::CookieLoadControlAttribute,
                            QNetworkRequest::Automatic) == QNetworkRequest::Automatic;
    // A Cookie header set on the request itself wins over the jar, and nothing is added when the
    // request has turned automatic cookies off.
    if (m_setup.cookies && !ownCookies && automaticCookies) {
        QByteArrayList pairs;
        for (const QNetworkCookie& cookie : m_setup.cookies->cookiesForUrl(url))
            pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
        if (!pairs.isEmpty()) extra.append({"Cookie", pairs.join("; ")});
    }
    if (m_use.kept.isValid()) {
        // A condition the request already carries is left as the caller set it, so the header is
        // not sent twice.
        for (const auto& condition : WireCache::conditionsFor(m_use.kept))
            if (!request().hasRawHeader(condition.first)) extra.append(condition);
    }
    const WireRequest::Route route = WireRequest::routeTo(url, m_setup.proxy);
    const QByteArray head =
        WireRequest::head(m_setup.verb, request(), route, m_setup.body.size(), extra);
    // Kept so that upload progress can leave the head out of its count.
    m_headSize = head.size();
    m_socket->write(head);
    if (!m_setup.body.isEmpty()) m_socket->write(m_setup.body);
}

// Queued, not called directly, because readData runs inside a caller's read, where emitting
// readyRead would re-enter that caller. The flag folds many small reads into one pump.
void WireReply::schedulePump() {
    if (m_pumpQueued || isFinished()) return;
    m_pumpQueued = true;
    QMetaObject::invokeMethod(this, &WireReply::pump, Qt::QueuedConnection);
}

void WireReply::pump() {
    // Cleared first, so that a read made by a slot during this pump can queue the next one.
    m_pumpQueued = false;
    if (isFinished()) return;
    if (m_fromKept) {
        pumpKept();
        return;
    }
    if (!m_socket) return;
    if (m_parser.state() == WireParser::State::Head && !pumpHead()) return;
    pumpBody();
}

// True only when there is a body to go on with: not after a failure, a deletion or an end within
// takeHead, nor when a kept answer took over. A head with a bad Content-Length still gives true,
// and pumpBody then reports the parser's failure.
bool WireReply::pumpHead() {
    for (;;) {
        if (m_parser.readHead()) {
            const QPointer<WireReply> self(this);
            takeHead();
            return self && !isFinished() && !m_fromKept;
        }
        if (m_parser.state() == WireParser::State::Failed) {
            failFromParser();
            return false;
        }
        const QByteArray raw = readConnection(kHeadPiece);
        if (raw.isEmpty()) {
            if (!connectionAtEnd()) return false;
            // The loop goes round once more, so that readHead itself finds the answer cut short.
            m_parser.endOfInput();
            continue;
        }
        m_fromConnection += raw.size();
        stillMoving();
        m_parser.feed(raw);
    }
}

void WireReply::pumpBody() {
    bool delivered = false;
    while (m_parser.state() == WireParser::State::Body) {
        // What the parser already holds is taken before more is read from the connection. With no
        // room left the loop stops, and the rest waits in the parser and the socket until a read
        // schedules another pump.
        const qint64 space = room();
        if (space <= 0) break;
        const QByteArray body = m_parser.takeBody(space);
        if (!body.isEmpty()) {
            deliver(body);
            delivered = true;
            continue;
        }
        if (m_parser.state() != WireParser::State::Body || m_parser.ended()) break;
        // The piece may be larger than the room, since framing takes part of it. The surplus stays
        // in the parser, and no more is read until takeBody has nothing left to give.
        const QByteArray raw = readConnection(qMax(space, kLeastPiece));
        if (raw.isEmpty()) {
            if (!connectionAtEnd()) break;
            m_parser.endOfInput();
            continue;
        }
        m_fromConnection += raw.size();
        stillMoving();
        m_parser.feed(raw);
    }
    const QPointer<WireReply> self(this);
    // Signalled once for all the pieces of this pass, and before the end is handled, so the reader
    // hears of the last bytes before finished.
    announce(delivered, self);
    if (!self || isFinished()) return;
    if (m_parser.state() == WireParser::State::Done)
        complete();
    else if (m_parser.state() == WireParser::State::Failed)
        failFromParser();
}

// Plays the same part as pumpBody for a kept answer: it fills the queue as far as there is room,
// and goes on when a read schedules a pump.
void WireReply::pumpKept() {
    bool delivered = false;
    while (m_keptBody && room() > 0) {
        const QByteArray part = m_keptBody->read(qMin<qint64>(room(), 64 * 1024));
        if (part.isEmpty()) break;
        deliver(part);
        delivered = true;
    }
    const QPointer<WireReply> self(this);
    announce(delivered, self);
    if (!self || isFinished()) return;
    if (!m_keptBody || m_keptBody->atEnd()) {
        m_keptBody.reset();
        finish();
    }
}

// `self` is made by the caller before the first signal, and the caller must check it again
// afterwards, as the second signal may also delete the reply.
void WireReply::announce(bool delivered, const QPointer<WireReply>& self) {
    if (!delivered) return;
    emit readyRead();
    if (!self || isFinished()) return;
    emit downloadProgress(m_received, m_total);
}

void WireReply::deliver(const QByteArray& body) {
    m_received += body.size();
    m_queue.append(body);
    // A cache device that takes less than it was given loses only the kept copy; the reader still
    // gets the whole body.
    if (m_keeping && m_keeping->write(body) != body.size()) dropUnfinishedKeep();
}

void WireReply::takeHead() {
    const int status = m_parser.status();
    const WireCache::Headers& headers = m_parser.headers();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Done before the 304 is looked at, so cookies sent with a mere confirmation are stored too.
    keepCookies(headers);
    if (status == 304 && m_use.kept.isValid()) {
        // The kept answer is still the server's: it is the answer, with its own status.
        const QNetworkCacheMetaData renewed = WireCache::confirmed(m_use.kept, headers, now);
        m_setup.cache->updateMetaData(renewed);
        dropConnection();
        answerFromKept(renewed);
        return;
    }
    // The server sent an answer of its own, so the kept one will not be shown.
    m_keptBody.reset();
    if (m_setup.cache) {
        const auto toKeep =
            WireCache::toKeep(request(), m_setup.verb, status, m_parser.reason(), headers, now);
        // The prepared device gets a copy of the body in deliver, and complete hands it over to
        // the cache. If there is none, the answer is passed on without being kept.
        if (toKeep) m_keeping = m_setup.cache->prepare(*toKeep);
        // A 200 that may not be kept replaces what was kept; any other status leaves it.
        else if (status == 200 && WireCache::forbidsKeeping(headers))
            m_setup.cache->remove(request().url());
    }
    // This is -1 when the body's length is not known beforehand, which downloadProgress passes on
    // as an unknown total.
    m_total = m_parser.bodyLength();
    showHead(status, m_parser.reason(), headers);
    setAttribute(QNetworkRequest::SourceIsFromCacheAttribute, false);
    const QPointer<WireReply> self(this);
    emit metaDataChanged();
    if (!self || isFinished()) return;
    if (status == 401 || status == 407) {
        // No request of ours authenticates: the status is the whole answer, and its body is
        // not read (however long it would be).
        dropConnection();
        // The reply is finished after this, so pumpHead returns false and pumpBody is not run.
        complete();
    }
}

void WireReply::showHead(int status, const QByteArray& reason, const WireCache::Headers& headers) {
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(reason));
    setAttribute(QNetworkRequest::Http2WasUsedAttribute, false);
    setAttribute(QNetworkRequest::HttpPipeliningWasUsedAttribute, false);
    // Repeated headers are joined into one value, as Qt joins them: Set-Cookie by line, others
    // by comma (so that two different Content-Length headers show as "1, 2").
    for (const auto& [name, value] : headers) {
        QByteArray joined = rawHeader(name);
        if (!joined.isEmpty())
            joined += name.compare("Set-Cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ";
        setRawHeader(name, joined + value);
    }
    // Only tells the caller where the answer points. A relative Location stays relative here,
    // since it is not resolved against the request's address.
    if (status >= 300 && status <= 399 && hasRawHeader("Location"))
        setAttribute(QNetworkRequest::RedirectionTargetAttribute,
                     QUrl::fromEncoded(rawHeader("Location").trimmed()));
}

void WireReply::keepCookies(const WireCache::Headers& headers) {
    if (!m_setup.cookies) return;
    if (request().attribute(QNetworkRequest::CookieSaveControlAttribute,
                            QNetworkRequest::Automatic) != QNetworkRequest::Automatic)
        return;
    QList<QNetworkCookie> cookies;
    // Each Set-Cookie is parsed from the headers as received, one by one, not from the joined
    // value that showHead makes.
    for (const auto& [name, value] : headers)
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            cookies += QNetworkCookie::parseCookies(value);
    if (!cookies.isEmpty()) m_setup.cookies->setCookiesFromUrl(cookies, request().url());
}

// Reached from start, when the server need not be asked, and from takeHead after a 304. m_fromKept
// is set first: it sends later pumps to pumpKept and keeps the idle timer stopped, as no server is
// waited for any more.
void WireReply::answerFromKept(const QNetworkCacheMetaData& kept) {
    m_fromKept = true;
    m_idle.stop();
    const auto attributes = kept.attributes();
    WireCache::Headers headers;
    for (const auto& header : kept.rawHeaders())
        headers.append(header);
    showHead(attributes.value(QNetworkRequest::HttpStatusCodeAttribute, 200).toInt(),
             attributes.value(QNetworkRequest::HttpReasonPhraseAttribute).toString().toLatin1(),
             headers);
    setAttribute(QNetworkRequest::SourceIsFromCacheAttribute, true);
    m_total = m_keptBody ? m_keptBody->size() : 0;
    const QPointer<WireReply> self(this);
    emit metaDataChanged();
    if (!self || isFinished()) return;
    pumpKept();
}

// The end of an answer that came in whole from the server. Its status may still name an error,
// which is signalled before finished, while the body stays readable in the queue.
void WireReply::complete() {
    dropConnection();
    if (m_keeping) {
        m_setup.cache->insert(m_keeping);
        // Must be null before any signal: if a slot deleted the reply, the destructor would
        // otherwise remove the entry just inserted.
        m_keeping = nullptr;
    }
    const WireErrors::Named named =
        WireErrors::ofStatus(m_parser.status(), m_parser.reason(), request().url());
    if (named.error != NoError) {
        const QPointer<WireReply> self(this);
        setError(named.error, named.text);
        emit errorOccurred(named.error);
        if (!self || isFinished()) return;
    }
    finish();
}

// An answer cut short is reported like a connection the server closed. Any other failure is a
// ProtocolFailure with the parser's reason in brackets, as in "Data corrupted (a chunk's size is
// not a number)".
void WireReply::failFromParser() {
    if (m_parser.failure() == WireParser::Failure::CutShort) {
        fail(RemoteHostClosedError,
             WireErrors::ofSocket(QAbstractSocket::RemoteHostClosedError, {}, {}).text);
        return;
    }
    fail(ProtocolFailure,
         QStringLiteral("%1 (%2)").arg(QCoreApplication::translate("QHttp", "Data corrupted"),
                                       m_parser.why()));
}

void WireReply::onSocketError() {
    if (!m_socket || isFinished()) return;
    const QAbstractSocket::SocketError error = m_socket->error();
    // A closed connection is no error by itself, since a body without a length ends just that way.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // What the socket still holds is read first; the parser says whether the answer ended.
        m_peerClosed = true;
        pump();
        return;
    }
    // The text is taken from the socket before fail lets go of it.
    const WireErrors::Named named =
        WireErrors::ofSocket(error, m_socket->errorString(), request().url().host());
    fail(named.error, named.text);
}

void WireReply::onSslErrors(const QList<QSslError>& errors) {
    const QPointer<WireReply> self(this);
    emit sslErrors(errors);
    if (!self || isFinished() || !m_socket) return;
    // Looked at after the signal, because a slot connected to sslErrors may call ignoreSslErrors
    // only then. The cast holds since only a QSslSocket is connected to this slot. Without the
    // flag the handshake fails and ends in onSocketError.
    if (m_ignoreSslErrors) static_cast<QSslSocket*>(m_socket)->ignoreSslErrors();
}

void WireReply::ignoreSslErrors() {
    m_ignoreSslErrors = true;
}

// The connection and the unfinished cache entry go before the signals, so no socket event can come
// in while slots run. errorOccurred comes before finished.
void WireReply::fail(NetworkError error, const QString& text) {
    if (isFinished()) return;
    dropConnection();
    dropUnfinishedKeep();
    const QPointer<WireReply> self(this);
    setError(error, text);
    emit errorOccurred(error);
    if (!self || isFinished()) return;
    finish();
}

void WireReply::finish() {
    if (isFinished()) return;
    m_idle.stop();
    dropConnection();
    // Set before the signals, so that a slot that calls abort or close finds the reply ended and
    // does not end it twice. The queue is left alone: unread bytes can still be read after
    // finished.
    setFinished(true);
    const QPointer<WireReply> self(this);
    emit readChannelFinished();
    if (!self) return;
    emit finished();
}

// Calls the base class's close by name, as this class's own close would come straight back here.
void WireReply::abort() {
    if (isFinished()) return;
    // As Qt's reply: closed first, so nothing more is read from it, then ended, once.
    QNetworkReply::close();
    m_queue.clear();
    fail(OperationCanceledError, WireErrors::cancelled());
}

void WireReply::close() {
    if (!isFinished()) {
        abort();
        return;
    }
    QNetworkReply::close();
    m_queue.clear();
}

// The socket's signals are cut first, because its abort would emit disconnected and run pump
// again. It is deleted later, not at once, since this may be running in a slot of that same
// socket. A second call does nothing.
void WireReply::dropConnection() {
    if (!m_socket) return;
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void WireReply::dropUnfinishedKeep() {
    if (!m_keeping) return;
    // Only let go, not deleted: the device belongs to the cache.
    m_keeping = nullptr;
    // Takes back what was prepared for this address: the answer is not kept.
    if (m_setup.cache) m_setup.cache->remove(request().url());
}

QByteArray WireReply::readConnection(qint64 most) {
    // Only what the socket holds: a read of more would allocate all of `most` first.
    const qint64 held = m_socket->bytesAvailable();
    // Needs a socket; pump has checked for one before the loops that call this.
    return held > 0 ? m_socket->read(qMin(held, most)) : QByteArray();
}

bool WireReply::connectionAtEnd() const {
    return m_peerClosed && m_socket && m_socket->bytesAvailable() == 0;
}

// May be 0 or less, which stops the pumping: after the limit is lowered to 100 with 130 bytes
// queued it is -30, until reads have made room again.
qint64 WireReply::room() const {
    const qint64 limit = readBufferSize();
    if (limit <= 0) return kUnboundedPiece;
    return limit - m_queue.size();
}

// Restarts the idle timer whenever bytes go out or come in, so the time-out measures silence, not
// the length of the whole transfer.
void WireReply::stillMoving() {
    if (m_idle.interval() > 0 && !isFinished() && !m_fromKept) m_idle.start();
}

void WireReply::setReadBufferSize(qint64 size) {
    QNetworkReply::setReadBufferSize(size);
    schedulePump(); // more room may let more in
}

qint64 WireReply::bytesAvailable() const {
    // Received bytes wait in m_queue, which the base class knows nothing of, so they are added to
    // its count.
    return QNetworkReply::bytesAvailable() + m_queue.size();
}

qint64 WireReply::readData(char* data, qint64 maxSize) {
    const qint64 n = m_queue.read(data, maxSize);
    if (n > 0) schedulePump();
    // -1 tells the reader that no more will come, so it is given only when the reply is finished
    // and the queue drained. Before that, an empty queue gives 0: nothing yet.
    if (n == 0 && isFinished()) return -1;
    return n;
}

qint64 WireReply::skipData(qint64 maxSize) {
    const qint64 n = m_queue.read(nullptr, maxSize);
    // Skipped bytes make room just as read ones do; without this a reader that only skips would
    // stall on a full queue.
    if (n > 0) schedulePump();
    return n;
}

#include "moc_WireReply.cpp"
