#include "platform/WindowHandoff.h"

#include "platform/InstanceKey.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {

const QString kRomKey = QStringLiteral("rom");
const QString kRefusedKey = QStringLiteral("refused");
// A request that was taken; a refusal is a line of JSON with its sentence.
const QByteArray kConfirmed = QByteArrayLiteral("ok\n");
// A request is one line of JSON; anything longer is not one of ours.
constexpr qsizetype kLongestRequest = 64 * 1024;
// sockaddr_un holds 104 bytes on macOS and 108 on Linux, the terminating zero included.
constexpr qsizetype kLongestSocketPath = 100;

QString claimPath(const QString& supportFolder) {
    return InstanceKey::file(QStringLiteral("window"), supportFolder, QStringLiteral(".lock"));
}

} // namespace

WindowHandoff::WindowHandoff(const QString& supportFolder, QObject* parent)
    : QObject(parent), m_support(supportFolder) {}

WindowHandoff::~WindowHandoff() = default;

QString WindowHandoff::serverName(const QString& supportFolder) {
    const QString path =
        InstanceKey::file(QStringLiteral("window"), supportFolder, QStringLiteral(".socket"));
    if (path.toLocal8Bit().size() < kLongestSocketPath) return path;
    // Too long for a socket address: a plain name, which Qt places in the user's temporary
    // folder.
    return QStringLiteral("cartwheel-window-") + InstanceKey::of(supportFolder);
}

WindowHandoff::Claim WindowHandoff::claim() {
    if (!InstanceKey::ensureFolder()) return Claim::Unavailable;
    FileLock file = FileLock::tryTake(claimPath(m_support));
    switch (file.state()) {
    case FileLock::State::Taken:
        // Only information, for whoever looks: the window's process.
        file.writeInfo(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        m_claim.emplace(std::move(file));
        return Claim::Taken;
    case FileLock::State::HeldElsewhere:
        return Claim::HeldElsewhere;
    case FileLock::State::Failed:
        break;
    }
    return Claim::Unavailable;
}

bool WindowHandoff::listen(Answer onRequest) {
    m_answer = std::move(onRequest);
    const QString name = serverName(m_support);
    // With the claim held, a socket left there belongs to a window that is gone.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
            answer(socket); // bytes may have come with the connection
        }
    });
    return m_server->listen(name);
}

void WindowHandoff::answer(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLongestRequest) socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kLongestRequest);
    const QJsonObject request = QJsonDocument::fromJson(line).object();
    const std::optional<QString> refusal =
        m_answer ? m_answer(request.value(kRomKey).toString()) : std::nullopt;
    if (refusal) {
        const QJsonObject reply{{kRefusedKey, *refusal}};
        socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
    } else {
        socket->write(kConfirmed);
    }
    socket->flush();
    socket->disconnectFromServer();
}

WindowHandoff::Reply WindowHandoff::handOver(const QString& supportFolder, const QString& rom,
                                             int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    const QString name = serverName(supportFolder);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(int(qMin<qint64>(deadline.remainingTime(), 1000)))) break;
        if (deadline.hasExpired()) return {};
        QThread::msleep(100);
    }
    QJsonObject request;
    if (!rom.isEmpty()) request.insert(kRomKey, rom);
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return {};
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
    const QByteArray line = socket.readLine(kLongestRequest);
    if (line == kConfirmed) return {Reply::Outcome::Taken, QString()};
    const QJsonValue refusal = QJsonDocument::fromJson(line).object().value(kRefusedKey);
    if (refusal.isString()) return {Reply::Outcome::Refused, refusal.toString()};
    return {};
}

#include "moc_WindowHandoff.cpp"
