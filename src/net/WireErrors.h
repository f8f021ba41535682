#pragma once

#include <QAbstractSocket>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

// The errors of our own HTTP replies, named and worded as Qt's HTTP layer names and words them,
// so that everything that reads a QNetworkReply's error reads ours the same way.
namespace WireErrors {

struct Named {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString text;
};

// The error Qt gives an answer with this HTTP status (400 and up); NoError below that.
Named ofStatus(int status, const QByteArray& reason, const QUrl& url);

// A socket's failure. `socketText` is the socket's own errorString(); `host` the name asked for.
Named ofSocket(QAbstractSocket::SocketError error, const QString& socketText, const QString& host);

// Qt's word for an abort, ours or the transfer time-out's.
QString cancelled();

} // namespace WireErrors
