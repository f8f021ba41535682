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

namespace {

// A little-endian field of `size` bytes at `at`, or none past the end of `bytes`.
std::optional<quint64> littleEndian(const QByteArray& bytes, qsizetype at, int size) {
    if (at < 0 || at + size > bytes.size()) return std::nullopt;
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

QByteArray readAt(QFile& file, qint64 offset, qint64 size) {
    if (offset < 0 || size < 0 || !file.seek(offset)) return {};
    return file.read(size);
}

// Searches `ranges` of the open file; none when one cannot be read whole.
std::optional<bool> searchRanges(QFile& file, const QList<ProgramFormat::ByteRange>& ranges,
                                 const QByteArray& needle, qint64 chunkBytes) {
    // One buffer for every range: the end of the previous chunk stays in front of the next
    // one, so a match across the border is still seen. A program without the bytes is read to
    // the end of each range, so the search must cost less than the read.
    const qsizetype kept = needle.size() - 1;
    std::vector<char> buffer(size_t(kept + chunkBytes));
    const std::boyer_moore_horspool_searcher searcher(needle.cbegin(), needle.cend());
    for (const ProgramFormat::ByteRange& range : ranges) {
        if (!file.seek(range.offset)) return std::nullopt;
        qsizetype filled = 0;
        qint64 left = range.size; // below zero: to the end of the file
        while (left != 0) {
            const qint64 want = left < 0 ? chunkBytes : std::min(chunkBytes, left);
            const qint64 got = file.read(buffer.data() + filled, want);
            if (got < 0) return std::nullopt;
            if (got == 0) {
                if (left > 0 || !file.atEnd()) return std::nullopt;
                break;
            }
            if (left > 0) left -= got;
            const auto end = buffer.begin() + filled + got;
            if (std::search(buffer.begin(), end, searcher) != end) return true;
            filled = std::min<qsizetype>(kept, filled + got);
            std::copy(end - filled, end, buffer.begin());
        }
    }
    return false;
}

} // namespace

std::optional<bool> containsBytes(const QString& path, const QByteArray& needle,
                                  qint64 chunkBytes) {
    QFile file(path);
    if (needle.isEmpty() || chunkBytes < 1 || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return searchRanges(file, {ByteRange{0, -1}}, needle, chunkBytes);
}

std::optional<bool> containsBytesIn(const QString& path, const QList<ByteRange>& ranges,
                                    const QByteArray& needle, qint64 chunkBytes) {
    QFile file(path);
    if (needle.isEmpty() || chunkBytes < 1 || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return searchRanges(file, ranges, needle, chunkBytes);
}

std::optional<QList<ByteRange>> elfNameSections(const QString& path) {
    // 64-bit little-endian ELF: section table at e_shoff (0x28), e_shentsize (0x3a), e_shnum
    // (0x3c) and the index of the section names (0x3e); in each 64-byte entry sh_name (0),
    // sh_type (4), sh_offset (0x18) and sh_size (0x20).
    constexpr qint64 kEntry = 64;
    constexpr quint64 kNoBits = 8;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    constexpr qint64 kHeader64 = 64;
    const QByteArray header = file.read(kHeader64);
    if (header.size() < kHeader64 || !isElf(header) || header[4] != 2 || header[5] != 1)
        return std::nullopt;
    const auto tableAt = littleEndian(header, 0x28, 8);
    const auto entrySize = littleEndian(header, 0x3a, 2);
    const auto count = littleEndian(header, 0x3c, 2);
    const auto namesIndex = littleEndian(header, 0x3e, 2);
    if (!tableAt || entrySize != quint64(kEntry) || !count || *count == 0 || !namesIndex ||
        *namesIndex >= *count)
        return std::nullopt;
    const qint64 fileSize = file.size();
    const QByteArray table = readAt(file, qint64(*tableAt), qint64(*count) * kEntry);
    if (table.size() != qint64(*count) * kEntry) return std::nullopt;
    struct Section {
        quint64 name, type, offset, size;
    };
    const auto section = [&](quint64 index) {
        const qsizetype at = qsizetype(index) * kEntry;
        return Section{*littleEndian(table, at, 4), *littleEndian(table, at + 4, 4),
                       *littleEndian(table, at + 0x18, 8), *littleEndian(table, at + 0x20, 8)};
    };
    const auto within = [&](const Section& s) {
        return s.offset <= quint64(fileSize) && s.size <= quint64(fileSize) - s.offset;
    };
    const Section names = section(*namesIndex);
    if (!within(names) || names.type == kNoBits) return std::nullopt;
    const QByteArray nameBytes = readAt(file, qint64(names.offset), qint64(names.size));
    if (nameBytes.size() != qint64(names.size)) return std::nullopt;

    // Where the compiler and the linker write the names of a program's types: the symbol
    // string tables and the read-only data that holds the type information's names.
    static const QList<QByteArray> kWanted{".dynstr", ".strtab", ".rodata"};
    QList<ByteRange> ranges;
    for (quint64 i = 0; i < *count; ++i) {
        const Section s = section(i);
        if (s.name >= quint64(nameBytes.size()) || s.type == kNoBits || !within(s)) continue;
        const QByteArray name(nameBytes.constData() + s.name);
        if (kWanted.contains(name)) ranges.append({qint64(s.offset), qint64(s.size)});
    }
    if (ranges.isEmpty()) return std::nullopt;
    return ranges;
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
