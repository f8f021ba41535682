/*
 * Builds the JSON of a release answer by joining text, assets first and then the release around
 * them, and can point the GitHub API address at a fake server.
 */
#include "FakeReleaseList.h"

#include "FakeServer.h"
#include "platform/ServiceAddresses.h"

QByteArray releaseAssetJson(const QByteArray& name, const QByteArray& size, const QByteArray& extra,
                            const QUrl& host) {
    // The leading slash makes the name replace any path `host` has.
    const QByteArray url = host.resolved(QUrl(QString::fromUtf8("/" + name))).toEncoded();
    return "{\"name\":\"" + name + "\",\"size\":" + size + ",\"browser_download_url\":\"" + url +
           '"' + extra + '}';
}

QByteArray releaseListJson(const QByteArray& tag, const QList<QByteArray>& assets) {
    return "{\"tag_name\":\"" + tag + "\",\"draft\":false,\"assets\":[" + assets.join(',') + "]}";
}

void serveGithubApiFrom(const FakeServer& server) {
    ServiceAddresses addresses = ServiceAddresses::defaults();
    addresses.githubApi = server.url(QStringLiteral("/"));
    ServiceAddresses::setCurrent(addresses);
}
