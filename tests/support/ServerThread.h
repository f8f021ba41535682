#pragma once

#include "FakeServer.h"

#include <QThread>
#include <functional>

// A fake server on a thread of its own, so serving never competes with the client under
// measurement for its event loop. `routes` runs on the server's thread once it listens.
class ServerThread {
public:
    bool start(const std::function<void(FakeServer&)>& routes,
               FakeServer::Tls tls = FakeServer::Tls::None) {
        m_thread.start();
        server = new FakeServer;
        server->moveToThread(&m_thread);
        bool ok = false;
        QMetaObject::invokeMethod(
            server,
            [this, &ok, &routes, tls] {
                ok = server->start(tls);
                routes(*server);
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }
    ~ServerThread() {
        if (server)
            QMetaObject::invokeMethod(
                server, [this] { delete server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    FakeServer* server = nullptr;

private:
    QThread m_thread;
};
