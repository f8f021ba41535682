/*
 * Pairs a temporary home with a fake server and redirects the service addresses to it; opening
 * must come before the serve calls, which use the server.
 */
#include "ServedHome.h"

#include "FakeReleaseList.h"
#include "platform/ServiceAddresses.h"

bool ServedHome::openServedHome(FakeServer::Tls tls) {
    m_home = std::make_unique<TestHome>();
    m_server = std::make_unique<FakeServer>();
    return m_server->start(tls);
}

void ServedHome::closeServedHome() {
    m_server.reset();
    m_home.reset();
    ServiceAddresses::setCurrent(ServiceAddresses::defaults());
}

void ServedHome::serveGithubApi() const {
    serveGithubApiFrom(*m_server);
}

void ServedHome::serveGamePage(const QString& path) const {
    // Starting from the defaults replaces addresses set earlier too.
    ServiceAddresses addresses = ServiceAddresses::defaults();
    addresses.gamePage = m_server->url(path);
    ServiceAddresses::setCurrent(addresses);
}
