#include "platform/ProgramFormat.h"

#include <QByteArray>
#include <QFile>

namespace ProgramFormat {

namespace {

// The first 20 bytes of an ELF header hold its magic, class (byte 4), byte order (5) and, at
// 18 and 19, the machine in that byte order.
constexpr qint64 kElfHeadBytes = 20;

QByteArray head(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(bytes);
}

bool isElf(const QByteArray& bytes) {
    return bytes.size() >= kElfHeadBytes && bytes.startsWith("\x7f"
                                                             "ELF");
}

// What an ELF must match to run here: this very program's own header.
QByteArray elfIdentity(const QByteArray& bytes) {
    return bytes.mid(4, 2) + bytes.mid(18, 2);
}

const QByteArray& ownIdentity() {
    static const QByteArray identity = [] {
        const QByteArray own = head(QStringLiteral("/proc/self/exe"), kElfHeadBytes);
        return isElf(own) ? elfIdentity(own) : QByteArray();
    }();
    return identity;
}

} // namespace

bool isPlainElf(const QString& path) {
    const QByteArray bytes = head(path, kElfHeadBytes);
    return isElf(bytes) && bytes.mid(8, 3) != QByteArrayLiteral("AI\x02");
}

std::optional<bool> containsBytes(const QString& path, const QByteArray& needle,
                                  qint64 chunkBytes) {
    QFile file(path);
    if (needle.isEmpty() || chunkBytes < 1 || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The end of the previous chunk goes in front of the next one, so a match across the
    // border is still seen.
    const qsizetype kept = needle.size() - 1;
    QByteArray window;
    while (true) {
        const QByteArray chunk = file.read(chunkBytes);
        if (chunk.isEmpty()) return file.atEnd() ? std::optional(false) : std::nullopt;
        window += chunk;
        if (window.contains(needle)) return true;
        window = window.right(kept);
    }
}

bool runsHere(const QString& program) {
    const QByteArray bytes = head(program, kElfHeadBytes);
    if (bytes.startsWith("#!")) return true;
    return isElf(bytes) && !ownIdentity().isEmpty() && elfIdentity(bytes) == ownIdentity();
}

} // namespace ProgramFormat
