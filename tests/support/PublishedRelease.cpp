/*
 * Registers a zip file as a download on the fake server and fills in a release whose URL, size and
 * hash match that file.
 */
#include "PublishedRelease.h"

#include "DiskState.h"
#include "FakeServer.h"
#include "ReleaseZip.h"

#include <QCryptographicHash>
#include <QFileInfo>

AresRelease publishRelease(FakeServer& server, const QString& zipPath, int version) {
    const QString path = QStringLiteral("/dl/") + QFileInfo(zipPath).fileName();
    FakeServer::Response response;
    response.bodyFile = zipPath;
    server.on("GET", path, response);

    AresRelease release;
    release.tag = releaseTag(version);
    // The asset name stays the same whatever the zip is called; only the URL follows the file
    // name.
    release.assetName = QStringLiteral("ares-macos-universal.zip");
    release.downloadURL = server.url(path);
    release.size = QFileInfo(zipPath).size();
    release.sha256 = QString::fromLatin1(
        QCryptographicHash::hash(readFile(zipPath), QCryptographicHash::Sha256).toHex());
    return release;
}
