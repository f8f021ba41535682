#include "platform/ProgramFormat.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <functional>
#include <vector>

namespace ProgramFormat {

namespace {

// The kernel reads this much of a file to decide how to start it; a "#!" line must fit.
constexpr qint64 kHeadBytes = 256;
// The first 20 bytes of an ELF header hold its magic, class (byte 4), byte order (5), type (16
// and 17) and machine (18 and 19), the last two in that byte order.
constexpr qsizetype kElfHeadBytes = 20;
constexpr qsizetype kQuotedTextLength = 40;
constexpr qsizetype kQuotedBytes = 8;

struct Head {
    QByteArray bytes;
    QString error; // why the file could not be read, else empty
};

Head head(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {{}, file.errorString()};
    Head result{file.read(bytes), {}};
    if (file.error() != QFileDevice::NoError) result.error = file.errorString();
    return result;
}

bool isElf(const QByteArray& bytes) {
    return bytes.size() >= kElfHeadBytes && bytes.startsWith("\x7f"
                                                             "ELF");
}

// A 16-bit field of an ELF header, in the file's own byte order.
quint16 elfHalf(const QByteArray& bytes, qsizetype at) {
    const auto low = quint8(bytes[at]);
    const auto high = quint8(bytes[at + 1]);
    const bool bigEndian = bytes[5] == 2;
    return bigEndian ? quint16(low << 8 | high) : quint16(high << 8 | low);
}

// What an ELF must match to run here: this very program's own header.
QByteArray elfIdentity(const QByteArray& bytes) {
    return bytes.mid(4, 2) + bytes.mid(18, 2);
}

const QByteArray& ownHead() {
    static const QByteArray own = [] {
        const QByteArray bytes = head(QStringLiteral("/proc/self/exe"), kElfHeadBytes).bytes;
        return isElf(bytes) ? bytes : QByteArray();
    }();
    return own;
}

QString machineName(quint16 machine) {
    switch (machine) {
    case 3:
        return QStringLiteral("i386");
    case 8:
        return QStringLiteral("mips");
    case 20:
        return QStringLiteral("ppc");
    case 21:
        return QStringLiteral("ppc64");
    case 22:
        return QStringLiteral("s390x");
    case 40:
        return QStringLiteral("arm");
    case 43:
        return QStringLiteral("sparc64");
    case 62:
        return QStringLiteral("x86_64");
    case 183:
        return QStringLiteral("aarch64");
    case 243:
        return QStringLiteral("riscv");
    case 258:
        return QStringLiteral("loongarch");
    default:
        return QStringLiteral("machine %1").arg(machine);
    }
}

std::optional<QString> elfMismatch(const QByteArray& bytes) {
    const quint16 type = elfHalf(bytes, 16);
    constexpr quint16 kExecutable = 2, kSharedObject = 3;
    if (type != kExecutable && type != kSharedObject)
        return QStringLiteral("an ELF file that is not a program (type %1)").arg(type);
    const QByteArray& own = ownHead();
    if (!own.isEmpty() && elfIdentity(bytes) == elfIdentity(own)) return std::nullopt;

    const QString machine = machineName(elfHalf(bytes, 18));
    if (own.isEmpty() || machine != machineName(elfHalf(own, 18)))
        return QStringLiteral("an ELF program for %1").arg(machine);
    if (bytes[4] != own[4])
        return QStringLiteral("a %1-bit ELF program for %2")
            .arg(bytes[4] == 1 ? QStringLiteral("32") : QStringLiteral("64"), machine);
    return QStringLiteral("a %1-endian ELF program for %2")
        .arg(bytes[5] == 2 ? QStringLiteral("big") : QStringLiteral("little"), machine);
}

// The interpreter of a "#!" line: the first word after the "#!", as the kernel reads it.
std::optional<QString> scriptMismatch(const QByteArray& bytes) {
    qsizetype at = 2;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t'))
        ++at;
    qsizetype end = at;
    while (end < bytes.size() && !QByteArrayView(" \t\n\r").contains(bytes[end]) && bytes[end])
        ++end;
    const QString interpreter = QFile::decodeName(bytes.mid(at, end - at));
    if (interpreter.isEmpty()) return QStringLiteral("a script that names no interpreter");
    const QFileInfo info(interpreter);
    if (!info.exists())
        return QStringLiteral("a script for %1, which does not exist").arg(interpreter);
    if (!info.isFile() || !info.isExecutable())
        return QStringLiteral("a script for %1, which is not an executable program")
            .arg(interpreter);
    return std::nullopt;
}

bool isMachO(const QByteArray& bytes) {
    for (const char* magic : {"\xfe\xed\xfa\xce", "\xfe\xed\xfa\xcf", "\xce\xfa\xed\xfe",
                              "\xcf\xfa\xed\xfe", "\xca\xfe\xba\xbe"}) {
        if (bytes.startsWith(QByteArrayView(magic, 4))) return true;
    }
    return false;
}

// The first line when the file starts as readable text, else none.
std::optional<QString> firstLineOfText(const QByteArray& bytes) {
    for (const char c : bytes) {
        const auto byte = quint8(c);
        if ((byte < 0x20 && !QByteArrayView("\t\n\r\f\v").contains(c)) || byte == 0x7f)
            return std::nullopt;
    }
    // Stateful, so a character cut off by the end of the head is no error.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    const QString line = text.trimmed().section(u'\n', 0, 0).trimmed();
    if (line.isEmpty()) return QStringLiteral("blank space");
    if (line.size() <= kQuotedTextLength) return line;
    return line.left(kQuotedTextLength) + u'\u2026';
}

QString firstBytes(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.left(kQuotedBytes).toHex(' '));
}

} // namespace

bool isPlainElf(const QString& path) {
    const QByteArray bytes = head(path, kElfHeadBytes).bytes;
    return isElf(bytes) && bytes.mid(8, 3) != QByteArrayLiteral("AI\x02");
}

std::optional<bool> containsBytes(const QString& path, const QByteArray& needle,
                                  qint64 chunkBytes) {
    QFile file(path);
    if (needle.isEmpty() || chunkBytes < 1 || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    // One buffer for the whole file: the end of the previous chunk stays in front of the next
    // one, so a match across the border is still seen. A program without the bytes is read to
    // its end, so the search must cost less than the read.
    const qsizetype kept = needle.size() - 1;
    std::vector<char> buffer(size_t(kept + chunkBytes));
    const std::boyer_moore_horspool_searcher searcher(needle.cbegin(), needle.cend());
    qsizetype filled = 0;
    while (true) {
        const qint64 got = file.read(buffer.data() + filled, chunkBytes);
        if (got < 0) return std::nullopt;
        if (got == 0) return file.atEnd() ? std::optional(false) : std::nullopt;
        const auto end = buffer.begin() + filled + got;
        if (std::search(buffer.begin(), end, searcher) != end) return true;
        filled = std::min<qsizetype>(kept, filled + got);
        std::copy(end - filled, end, buffer.begin());
    }
}

std::optional<QString> whyNotHere(const QString& program) {
    const Head file = head(program, kHeadBytes);
    if (!file.error.isEmpty())
        return QStringLiteral("a file that cannot be read (%1)").arg(file.error);
    const QByteArray& bytes = file.bytes;
    if (bytes.isEmpty()) return QStringLiteral("an empty file");
    if (bytes.startsWith("#!")) return scriptMismatch(bytes);
    if (isElf(bytes)) return elfMismatch(bytes);
    if (isMachO(bytes)) return QStringLiteral("a macOS program");
    if (const auto line = firstLineOfText(bytes))
        return QStringLiteral("text that starts with %1").arg(*line);
    return QStringLiteral("a file that starts with the bytes %1").arg(firstBytes(bytes));
}

bool runsHere(const QString& program) {
    return !whyNotHere(program);
}

} // namespace ProgramFormat
