#pragma once

#include <QByteArray>
#include <QUrl>
#include <optional>

namespace GameDownloader {

// The download link in the store's answer to the link request ({"url": "..."}): outside input,
// so only an absolute http or https address with a host is accepted. Pure, never fails.
std::optional<QUrl> readLink(const QByteArray& body);

} // namespace GameDownloader
