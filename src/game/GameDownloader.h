#pragma once

#include "errors/Cancellation.h"
#include "net/Progress.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

// Getting the game from its store page and keeping it as the support folder's "Rivvet64.z64".
namespace GameDownloader {

QUrl pageURL();

// Page parsing: pure, never fail.
std::optional<QString> parseCSRF(const QString& page);
std::optional<QString> parseUploadID(const QString& page);
// "csrf_token=" and the token percent-encoded for the form body.
QByteArray formBody(const QString& token);

// Stores `file` as the game, replacing an earlier one; copies when keepOriginal, else moves.
// Throws PlatformError.
void install(const QString& file, bool keepOriginal);

// The whole download; returns the stored game's path. Throws AppError or PlatformError.
QCoro::Task<QString> download(ProgressCallback progress, CancelHandle cancel);

} // namespace GameDownloader
