#pragma once

#include "FakeServer.h"

#include <QFile>
#include <QObject>
#include <functional>
#include <optional>

class QTcpSocket;

// One client connection of FakeServer: reads one request, then streams the answer, honouring the
// response's knobs (stall, drop, slow chunks) and the socket's write back-pressure.
class FakeHttpConnection : public QObject {
public:
    using Responder = std::function<FakeServer::Response(const FakeServer::Request&)>;
    FakeHttpConnection(QTcpSocket* socket, Responder responder, QObject* parent);

private:
    void readRequest();
    std::optional<FakeServer::Request> parse();
    void startResponse(const FakeServer::Request& request);
    void sendHead();
    // Whether the reply waits at its gate now (it goes on once the gate opens).
    bool heldAt(qint64 position);
    void pump();
    qint64 pendingBytes() const;
    QByteArray nextChunk(qint64 size);

    QTcpSocket* m_socket;
    Responder m_responder;
    QByteArray m_input;
    bool m_answered = false;
    bool m_finished = false;
    bool m_paused = false;

    FakeServer::Response m_response;
    QFile m_file;
    qint64 m_bodySize = 0;
    qint64 m_bodySent = 0;
    qint64 m_holdAt = -1; // the body offset the gate holds at, -1 for none
    bool m_headSent = false;
};
