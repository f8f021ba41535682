/*
 * Loads the test certificates and keys from the test data folder and adds the test authority to
 * the process's default TLS configuration.
 */
#include "TestTls.h"

#include <QFile>
#include <QSslConfiguration>

namespace {

QByteArray readTlsFile(const QString& name) {
    QFile file(QStringLiteral(CARTWHEEL_TEST_DATA "/tls/") + name);
    // Ends the whole test program, since an empty certificate would only show up later as a
    // puzzling TLS error.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Test TLS file missing: %s", qPrintable(file.fileName()));
    return file.readAll();
}

TestTls::Identity identity(const QString& stem) {
    return {QSslCertificate(readTlsFile(stem + QStringLiteral(".pem")), QSsl::Pem),
            QSslKey(readTlsFile(stem + QStringLiteral(".key")), QSsl::Rsa, QSsl::Pem)};
}

} // namespace

namespace TestTls {

QSslCertificate authority() {
    return QSslCertificate(readTlsFile(QStringLiteral("ca.pem")), QSsl::Pem);
}
Identity trustedServer() {
    return identity(QStringLiteral("server"));
}
Identity untrustedServer() {
    return identity(QStringLiteral("untrusted"));
}

} // namespace TestTls

void trustTestAuthority() {
    // This is a copy, so the added authority counts only once the configuration is set again
    // below.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(TestTls::authority());
    QSslConfiguration::setDefaultConfiguration(config);
}
