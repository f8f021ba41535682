// The floor under a Qt download's memory: a bare Qt Core + Network program that fetches one URL
// to a file, reading the reply as it arrives, and nothing else (no hashing, no checks).
// Usage: bench_bare_download URL FILE [CA_CERTIFICATE]  (the certificate to trust for https)
#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return 2;
    QFile file(args[2]);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    QNetworkRequest request{QUrl(args[1])};
    if (args.size() > 3) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(args[3]));
        request.setSslConfiguration(tls);
    }
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(request);
    // Without a bound Qt buffers the whole body when the disk is slower than the wire.
    reply->setReadBufferSize(2 * 1024 * 1024);
    QByteArray block(256 * 1024, Qt::Uninitialized);
    const auto drain = [&] {
        qint64 got;
        while ((got = reply->read(block.data(), block.size())) > 0)
            file.write(block.constData(), got);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, drain);
    QObject::connect(reply, &QNetworkReply::finished, [&] {
        drain();
        app.exit(reply->error() == QNetworkReply::NoError && file.flush() ? 0 : 1);
    });
    return app.exec();
}
