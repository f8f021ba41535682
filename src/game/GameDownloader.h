#pragma once

#include "errors/Cancellation.h"
#include "game/LinkReply.h"
#include "game/PageParsing.h"
#include "net/Progress.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

// Getting the game from its store page and keeping it as the support folder's "Rivvet64.z64".
namespace GameDownloader {

QUrl pageURL();

// Stores `file` as the game, replacing an earlier one; copies when keepOriginal, else moves.
// Throws PlatformError.
void install(const QString& file, bool keepOriginal);

// The whole download; returns the stored game's path. Throws AppError or PlatformError.
QCoro::Task<QString> download(ProgressCallback progress, CancelHandle cancel);

} // namespace GameDownloader
