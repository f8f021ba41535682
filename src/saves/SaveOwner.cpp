/*
 * Takes a game's title and code from a ROM image and keeps one such pair, with an optional pending
 * moment, as text in the backup folder. That file is the only state: nothing is cached, so every
 * question about the owner reads it again. record rewrites it whole, so a call without `pending`
 * also clears the moment noted before.
 */
#include "saves/SaveOwner.h"

#include "install/Paths.h"
#include "install/disk/DiskSteps.h"
#include "saves/SaveBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SaveOwner {

namespace {

// The ends are exclusive: 0x34 - 0x20 gives 20 bytes of title, 0x3F - 0x3B gives 4 of code.
constexpr qint64 kTitleAt = 0x20, kTitleSize = 0x34 - 0x20;
constexpr qint64 kCodeAt = 0x3B, kCodeSize = 0x3F - 0x3B;
const QByteArray kTitleKey = "title=";
const QByteArray kCodeKey = "code=";
const QByteArray kPendingKey = "pending=";

// Header fields are padded with spaces or NULs; the padding is not part of the name.
QString field(const QByteArray& bytes) {
    QByteArray text = bytes;
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0) text.truncate(nul);
    // Latin-1 gives every byte a character, so no title fails to decode.
    QString name = QString::fromLatin1(text).trimmed();
    for (QChar& c : name)
        if (c.unicode() < 0x20) c = u'?'; // one line in the record
    return name;
}

QString recordPath() {
    return SaveBackup::folder() + u'/' + recordName;
}

} // namespace

std::optional<Header> header(const QString& rom) {
    QFile file(rom);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray head = file.read(kCodeAt + kCodeSize);
    // Needs 0x3B + 4 = 63 bytes; a shorter file gives no header, not one with a cut code.
    if (head.size() < kCodeAt + kCodeSize) return std::nullopt;
    return Header{field(head.mid(kTitleAt, kTitleSize)), field(head.mid(kCodeAt, kCodeSize))};
}

bool sameGame(const std::optional<Header>& owner, const std::optional<Header>& next) {
    // Comparing the optionals alone would call two unknown games equal.
    return owner && next && !owner->blank() && !next->blank() && *owner == *next;
}

std::optional<Header> recorded() {
    return readFrom(recordPath());
}

std::optional<Header> readFrom(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::optional<QString> title, code;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(kTitleKey)) title = QString::fromUtf8(line.mid(kTitleKey.size()));
        if (line.startsWith(kCodeKey)) code = QString::fromUtf8(line.mid(kCodeKey.size()));
    }
    // Both keys must be present but may be empty: "title=" gives a blank title, so a blank header
    // survives being written and read back.
    if (!title || !code) return std::nullopt;
    return Header{*title, *code};
}

void record(const Header& owner, const QString& pending) {
    // The pending moment is compared too: a change of game records the same owner twice, first
    // with the moment and then without, and the second call must still write.
    if (recorded() == owner && pendingMoment() == pending) return;
    Paths::ensureSupport();
    QDir().mkpath(SaveBackup::folder());
    QByteArray text =
        kTitleKey + owner.title.toUtf8() + '\n' + kCodeKey + owner.code.toUtf8() + '\n';
    if (!pending.isEmpty()) text += kPendingKey + pending.toUtf8() + '\n';
    DiskSteps::writeAtomically(recordPath(), text);
}

QString pendingMoment() {
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(kPendingKey)) return QString::fromUtf8(line.mid(kPendingKey.size()));
    return {};
}

void forget() {
    if (!QFileInfo::exists(recordPath())) return;
    DiskSteps::remove(recordPath());
}

} // namespace SaveOwner
