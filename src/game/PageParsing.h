#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reading the store page and building the link request's form: pure, never fail.
namespace GameDownloader {

std::optional<QString> parseCSRF(const QString& page);
std::optional<QString> parseUploadID(const QString& page);
// "csrf_token=" and the token percent-encoded for the form body.
QByteArray formBody(const QString& token);

} // namespace GameDownloader
