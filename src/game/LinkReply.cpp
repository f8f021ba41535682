/*
 * Takes the "url" string out of a JSON object and returns none at the first check that fails.
 */
#include "game/LinkReply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace GameDownloader {

std::optional<QUrl> readLink(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonValue value = doc.object().value(u"url");
    if (!value.isString()) return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    // A relative address such as "/file/1" can be valid in itself; the empty host is what rules it
    // out.
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() != u"https" && url.scheme() != u"http") return std::nullopt;
    return url;
}

} // namespace GameDownloader
