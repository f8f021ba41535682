#pragma once

#include <QSslCertificate>
#include <QSslKey>

// Adds the test authority to QSslConfiguration::defaultConfiguration() of this process only,
// so clients accept FakeServer's trusted certificate and still refuse its untrusted one.
void trustTestAuthority();

namespace TestTls {

struct Identity {
    QSslCertificate certificate;
    QSslKey key;
};

QSslCertificate authority();
Identity trustedServer();   // signed by authority(), for 127.0.0.1 and localhost
Identity untrustedServer(); // self-signed, same names

} // namespace TestTls
