/*
 * Records which process was started, by its pid and start time, in a small file that the new
 * process writes about itself. The constructor encodes the path beforehand, so writeFromChild
 * needs only fixed buffers and system calls. BirthRecord::text builds the same two lines for a
 * given pid and mark, so the layouts must change together.
 */
#include "platform/BirthRecord.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A fixed buffer filled in the new process, where nothing may allocate.
struct Text {
    char bytes[PATH_MAX + 64];
    size_t size = 0;
    bool fits = true;

    void add(const char* text, size_t length) {
        // `size` stays at or below sizeof bytes - 1, so the subtraction can't wrap, and one byte
        // is kept for the closing zero. After one misfit, later pieces are refused too.
        if (!fits || length > sizeof bytes - 1 - size) {
            fits = false;
            return;
        }
        std::memcpy(bytes + size, text, length);
        size += length;
        bytes[size] = '\0';
    }
    void add(const char* text) { add(text, std::strlen(text)); }
    void addNumber(long value) {
        char digits[24];
        size_t count = 0;
        do {
            // Fills from the back, as the last digit comes first: 407 stores 7, 0, 4 and reads
            // "407". Expects no negative value.
            digits[sizeof digits - 1 - count++] = char('0' + value % 10);
            value /= 10;
        } while (value > 0 && count < sizeof digits);
        add(digits + sizeof digits - count, count);
    }
};

// The start time in /proc/self/stat, its 22nd field: the 20th after the command name, which
// may hold spaces and parentheses and ends at the last ")". Empty where there is no /proc.
void addStartMark(Text& out) {
    const int fd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char stat[1024];
    ssize_t got;
    do {
        got = ::read(fd, stat, sizeof stat - 1);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    if (got <= 0) return;
    stat[got] = '\0';
    const char* close = std::strrchr(stat, ')');
    if (!close) return;
    constexpr int kStartField = 19;
    // Starting at -1 makes the first field after the name number 0, so kStartField, 19, is the
    // twentieth.
    int field = -1;
    const char* at = close + 1;
    while (*at) {
        while (*at == ' ' || *at == '\n')
            ++at;
        if (!*at) break;
        const char* end = at;
        while (*end && *end != ' ' && *end != '\n')
            ++end;
        if (++field == kStartField) {
            out.add(at, size_t(end - at));
            return;
        }
        at = end;
    }
}

bool writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= size_t(put);
    }
    return true;
}

} // namespace

BirthRecord::BirthRecord(const QString& path) : m_path(QFile::encodeName(path)) {}

QByteArray BirthRecord::text(qint64 pid, const QByteArray& startMark) {
    return "pid=" + QByteArray::number(pid) + "\nstart=" + startMark + '\n';
}

void BirthRecord::writeFromChild() const {
    Text temporary;
    temporary.add(m_path.constData(), size_t(m_path.size()));
    temporary.add(".");
    temporary.addNumber(long(::getpid()));
    Text record;
    record.add("pid=");
    record.addNumber(long(::getpid()));
    record.add("\nstart=");
    addStartMark(record);
    record.add("\n");
    // A cut path or record is not written at all.
    if (!temporary.fits || !record.fits) return;

    const int fd = ::open(temporary.bytes, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const bool written = writeAll(fd, record.bytes, record.size);
    ::close(fd);
    // Renaming puts the record in place whole, so a reader never finds it half written.
    if (!written || ::rename(temporary.bytes, m_path.constData()) != 0) ::unlink(temporary.bytes);
}
