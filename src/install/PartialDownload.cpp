/*
 * Keeps an unfinished emulator download between runs as two files in one folder, the bytes and a
 * JSON record that says which download they belong to. prepare runs before a transfer and hands
 * over what can be continued. settle runs after it and either writes a new record or clears the
 * folder. Bytes without a matching record are never continued.
 */
#include "install/PartialDownload.h"

#include "install/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace PartialDownload {

namespace {

// Fewer bytes than this are not worth asking a server to skip.
constexpr qint64 kMinimumKept = 1024 * 1024;

QString folder() {
    return Paths::inSupport(Paths::partialDownloadsName);
}
QString dataPath() {
    return folder() + QStringLiteral("/emulator.part");
}
QString recordPath() {
    return folder() + QStringLiteral("/emulator.json");
}

// Accepts the record only for the same address and total size, with a validator and at least
// `bytes` bytes on disk. For a size of 1000, bytes may be 1 to 999, since 1000 would leave nothing
// to fetch. A missing or mistyped number reads as -1 and fails.
std::optional<FileDownloader::KeptPart> readRecord(const QUrl& address, qint64 size) {
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonObject record = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    const qint64 bytes = record.value(u"bytes").toInteger(-1);
    const QByteArray validator = record.value(u"validator").toString().toLatin1();
    if (record.value(u"address").toString() != address.toString(QUrl::FullyEncoded) ||
        record.value(u"size").toInteger(-1) != size || bytes < 1 || bytes >= size ||
        validator.isEmpty() || QFileInfo(dataPath()).size() < bytes)
        return std::nullopt;
    return FileDownloader::KeptPart{bytes, validator};
}

} // namespace

FileDownloader::Resume prepare(const QUrl& address, qint64 size) {
    if (size < 1) return {};
    std::optional<FileDownloader::KeptPart> kept = readRecord(address, size);
    // The record goes before the transfer touches the data, so an interrupted run cannot leave one
    // that describes changed bytes. It has to be read first.
    QFile::remove(recordPath());
    if (!kept) QFile::remove(dataPath());
    if (!QDir().mkpath(folder())) return {};
    return FileDownloader::Resume{size, kMinimumKept, dataPath(), kept};
}

void settle(const QUrl& address, qint64 size, const std::optional<FileDownloader::KeptPart>& kept) {
    if (kept) {
        const QJsonObject record{{u"address"_qs, address.toString(QUrl::FullyEncoded)},
                                 {u"size"_qs, size},
                                 {u"validator"_qs, QString::fromLatin1(kept->validator)},
                                 {u"bytes"_qs, kept->bytes}};
        // QSaveFile puts the record in place only on commit, so a half-written one is never read.
        QSaveFile file(recordPath());
        if (file.open(QIODevice::WriteOnly) &&
            file.write(QJsonDocument(record).toJson(QJsonDocument::Compact)) > 0 && file.commit())
            return;
    }
    // Reached when nothing is kept or the record could not be written; the data is useless without
    // it.
    QDir(folder()).removeRecursively();
}

} // namespace PartialDownload
