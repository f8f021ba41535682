#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The release list reply, read strictly: every key we read must be there with its JSON type.
namespace ReleaseList {

struct APIAsset {
    QString name;
    qint64 size = 0;
    QString browserDownloadURL;
    QString sha256; // lower-case hex when the reply gives a SHA-256 digest, else empty
};

struct APIRelease {
    QString tagName;
    QList<APIAsset> assets;
};

// Thrown by decode; the text says where the reply differs from what we read.
struct Unreadable {
    QString description;
};

APIRelease decode(const QByteArray& body);

} // namespace ReleaseList
