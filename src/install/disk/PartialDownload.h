#pragma once

#include "net/FileDownloader.h"

#include <QUrl>
#include <optional>

// The start of a broken emulator download, kept in "Partial downloads" with a small record of
// what it is (address, size, validator, bytes held, their CRC-32, and the identity and
// modification time of the file that holds them), so that the next try asks only for the rest.
// Bytes that no longer match their record are not continued: the next try starts from zero.
namespace PartialDownload {

// Resume settings for downloading `address`, a file of `size` bytes: kept bytes of that same
// file are offered for continuing. Their record goes now: from here on the bytes may change.
FileDownloader::Resume prepare(const QUrl& address, qint64 size);

// After the download: records what the downloader kept, or removes whatever is left.
void settle(const QUrl& address, qint64 size, const std::optional<FileDownloader::KeptPart>& kept);

} // namespace PartialDownload
