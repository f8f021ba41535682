#pragma once

#include "FakeServer.h"
#include "TestHome.h"

#include <QString>
#include <memory>

// For a test program whose every test function gets a home of its own and one fake server on
// 127.0.0.1: derive from it beside QObject, open it in init() and close it in cleanup().
class ServedHome {
protected:
    // A fresh home and a started server (TLS as asked); false when the server cannot listen.
    [[nodiscard]] bool openServedHome(FakeServer::Tls tls = FakeServer::Tls::None);
    // The server goes first (a test may already have stopped it), then the home; the service
    // addresses are the defaults again.
    void closeServedHome();

    // Point the GitHub API, or the game's store page at `path`, at this server.
    void serveGithubApi() const;
    void serveGamePage(const QString& path) const;

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<FakeServer> m_server;
};
