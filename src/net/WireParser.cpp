/*
 * Turns the raw bytes of one HTTP/1.x answer into a status, headers and body, without touching a
 * socket. Fed bytes collect in m_raw and m_pos marks how far they are used, so a call that runs
 * out of input stops and a later one goes on from the same place. The caller alternates feed and
 * readHead until the head is in, then feed and takeBody until the state is Done or Failed. Lines
 * are cut by takeLine, which the head, the chunk sizes and the trailers share, and decideFraming
 * picks how the body's end is found.
 */
#include "net/WireParser.h"

namespace {

// The characters HTTP allows in a header's name. A space and a colon are not among them, so "Name
// : x" has no valid name.
bool isTokenChar(char c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (const char c : text)
        if (!isTokenChar(c)) return false;
    return true;
}

// Stricter than toInt and toLongLong, which would also take a sign: "+5" and "-5" are refused
// here, and so is an empty text.
bool isDigits(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Every value of the headers called `name`, comma-separated lists split, in order.
QList<QByteArray> valuesOf(const QList<QPair<QByteArray, QByteArray>>& headers,
                           QByteArrayView name) {
    QList<QByteArray> values;
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0) continue;
        // "gzip, chunked" gives two values, as two headers of the same name would. Empty parts, as
        // in "a,,b", are dropped, so an empty header yields no value at all.
        for (const QByteArray& part : value.split(',')) {
            const QByteArray trimmed = part.trimmed();
            if (!trimmed.isEmpty()) values.append(trimmed);
        }
    }
    return values;
}

} // namespace

void WireParser::feed(const QByteArray& raw) {
    // Nothing more is read of an answer that has ended.
    if (raw.isEmpty() || m_state == State::Done || m_state == State::Failed) return;
    if (m_pos == m_raw.size()) {
        m_raw = raw; // shared, not copied
        m_pos = 0;
        return;
    }
    // Used bytes are cut off before new ones are added, or the buffer would grow with the whole
    // answer.
    if (m_pos > 0) {
        m_raw.remove(0, m_pos);
        m_pos = 0;
    }
    m_raw += raw;
}

// The first failure stands: a later one does not replace its reason. The buffer is emptied, so
// buffered() is 0 afterwards, but a status and headers already read stay readable.
void WireParser::fail(Failure failure, const QString& why) {
    if (m_state == State::Failed) return;
    m_state = State::Failed;
    m_failure = failure;
    m_why = why;
    m_raw.clear();
    m_pos = 0;
}

std::optional<QByteArray> WireParser::takeLine(qsizetype maxLength, const char* what) {
    const qsizetype end = m_raw.indexOf('\n', m_pos);
    if (end < 0) {
        // A line with no end in sight is refused as soon as the waiting bytes pass the bound.
        // Waiting for its end first would gather an endless line whole.
        if (buffered() > maxLength)
            fail(Failure::Malformed, QStringLiteral("%1 is too long").arg(QLatin1String(what)));
        else if (m_ended)
            fail(Failure::CutShort,
                 QStringLiteral("the connection ended within %1").arg(QLatin1String(what)));
        return std::nullopt;
    }
    if (end - m_pos > maxLength) {
        fail(Failure::Malformed, QStringLiteral("%1 is too long").arg(QLatin1String(what)));
        return std::nullopt;
    }
    qsizetype length = end - m_pos;
    // A bare LF ends a line as CR LF does. The bound counts the CR: "ab" with CR LF is 3 bytes
    // against it, and CR LF alone gives the empty line.
    if (length > 0 && m_raw.at(end - 1) == '\r') --length;
    QByteArray line = m_raw.mid(m_pos, length);
    m_pos = end + 1;
    return line;
}

bool WireParser::readHead() {
    while (m_state == State::Head) {
        // What cannot begin a status line is no answer, however it goes on.
        const QByteArrayView start =
            QByteArrayView(m_raw).sliced(m_pos).first(qMin<qsizetype>(buffered(), 7));
        // Checked on as little as has come: "HTT" may still become a status line, while "HTTP/2"
        // cannot and fails at once, without waiting for the end of a line.
        if (!m_statusRead && !QByteArrayView("HTTP/1.").startsWith(start)) {
            fail(Failure::Malformed,
                 QStringLiteral("the answer does not begin with an HTTP/1 status"));
            return false;
        }
        const qsizetype before = m_pos;
        const std::optional<QByteArray> line =
            takeLine(kMaxLine, m_statusRead ? "a header line" : "the status line");
        if (!line) return false;
        // Counts the line ends too, and is not set back after an interim answer, so a run of 1xx
        // heads shares one bound with the final head.
        m_headBytes += m_pos - before;
        if (m_headBytes > kMaxHeaderBlock) {
            fail(Failure::Malformed, QStringLiteral("the header block is too long"));
            return false;
        }
        if (!m_statusRead) {
            if (!readStatusLine(*line)) return false;
            continue;
        }
        if (!line->isEmpty()) {
            if (!readHeaderLine(*line)) return false;
            continue;
        }
        // The end of a head: an interim answer is passed over, the next head is the answer.
        if (m_status >= 100 && m_status <= 199) {
            if (m_status == 101) {
                fail(Failure::Malformed, QStringLiteral("the server switched protocols"));
                return false;
            }
            m_statusRead = false;
            m_headers.clear();
            m_reason.clear();
            continue;
        }
        return decideFraming();
    }
    return false;
}

bool WireParser::readStatusLine(const QByteArray& line) {
    // HTTP/1.x SP 3DIGIT [SP reason]
    const bool shaped = line.size() >= 12 && line.startsWith("HTTP/1.") && line.at(7) >= '0' &&
                        line.at(7) <= '9' && line.at(8) == ' ' &&
                        isDigits(QByteArrayView(line).sliced(9, 3)) &&
                        (line.size() == 12 || line.at(12) == ' ');
    if (!shaped) {
        fail(Failure::Malformed, QStringLiteral("the answer does not begin with an HTTP/1 status"));
        return false;
    }
    // In "HTTP/1.1 200 OK" the minor version is at index 7, the status at 9 to 11 and the reason
    // from 13 on. "HTTP/1.1 200", 12 characters with no reason, passes too.
    m_minor = line.at(7) - '0';
    m_status = QByteArrayView(line).sliced(9, 3).toInt();
    m_reason = line.size() > 13 ? line.mid(13).trimmed() : QByteArray();
    m_statusRead = true;
    return true;
}

// Needs a line that is not empty, which readHead has made sure of: the first character is looked
// at unchecked.
bool WireParser::readHeaderLine(const QByteArray& line) {
    if (line.at(0) == ' ' || line.at(0) == '\t') {
        // An old-style continuation of the header before it.
        if (m_headers.isEmpty()) {
            fail(Failure::Malformed, QStringLiteral("a header line has no name"));
            return false;
        }
        // "X: a" followed by "  b" becomes the one value "a b".
        m_headers.last().second += ' ' + line.trimmed();
        return true;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !isToken(QByteArrayView(line).first(colon))) {
        fail(Failure::Malformed, QStringLiteral("a header line is not a name and a value"));
        return false;
    }
    m_headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    return true;
}

bool WireParser::decideFraming() {
    m_state = State::Body;
    // Decided before any framing header is looked at. An answer to HEAD may state the length of a
    // body that is not sent, and waiting for those bytes would only end with the connection.
    if (m_bodyless || m_status == 204 || m_status == 304) {
        m_framing = Framing::None;
        finishBody();
        return true;
    }
    const QList<QByteArray> codings = valuesOf(m_headers, "Transfer-Encoding");
    // Transfer-Encoding goes first: when it is there, a Content-Length is not looked at.
    if (!codings.isEmpty()) {
        // Chunked only as the last coding; any other ends with the connection.
        m_framing = codings.last().compare("chunked", Qt::CaseInsensitive) == 0
                        ? Framing::Chunked
                        : Framing::UntilClose;
        m_chunk = Chunk::Size;
        return true;
    }
    const QList<QByteArray> lengths = valuesOf(m_headers, "Content-Length");
    if (!lengths.isEmpty()) {
        // Two different lengths are the caller's to refuse; the body is framed by the first.
        bool ok = isDigits(lengths.first()) && lengths.first().size() <= 18;
        // Up to 18 digits always fit in 64 bits, whose largest signed value has 19.
        m_length = ok ? lengths.first().toLongLong(&ok) : 0;
        if (!ok) {
            fail(Failure::Malformed, QStringLiteral("the Content-Length is not a number"));
            return true; // the head is in all the same: the failure follows it
        }
        m_framing = Framing::Length;
        m_remaining = m_length;
        if (m_remaining == 0) finishBody();
        return true;
    }
    m_framing = Framing::UntilClose;
    return true;
}

QByteArray WireParser::takeBody(qint64 room) {
    QByteArray out;
    if (m_state != State::Body || room <= 0) return out;
    switch (m_framing) {
    case Framing::None:
        finishBody();
        return out;
    case Framing::Length: {
        const qint64 n = qMin<qint64>(qMin<qint64>(m_remaining, room), buffered());
        // A buffer taken whole is shared with the result instead of copied; the clear below drops
        // the parser's own share.
        out = (m_pos == 0 && n == m_raw.size()) ? m_raw : m_raw.mid(m_pos, n);
        m_pos += n;
        m_remaining -= n;
        // The end of the input counts only once the buffer is used up, and the bytes taken just
        // before are still returned by the call that sets the failure.
        if (m_remaining == 0)
            finishBody();
        else if (buffered() == 0 && m_ended)
            fail(Failure::CutShort, QStringLiteral("the body ended after %1 of %2 bytes")
                                        .arg(m_length - m_remaining)
                                        .arg(m_length));
        break;
    }
    case Framing::UntilClose: {
        const qint64 n = qMin<qint64>(room, buffered());
        out = (m_pos == 0 && n == m_raw.size()) ? m_raw : m_raw.mid(m_pos, n);
        m_pos += n;
        if (buffered() == 0 && m_ended) finishBody();
        break;
    }
    case Framing::Chunked:
        takeChunked(out, room);
        break;
    }
    if (m_pos == m_raw.size()) {
        m_raw.clear();
        m_pos = 0;
    }
    return out;
}

// Goes on from m_chunk, so the input may be split anywhere between two feeds. The lines "5;x=1",
// "hello", "0" and an empty one pass through Size, Data, DataEnd, Size and Trailers, and give
// "hello" and Done. What was decoded before a stop or a failure stays in `out`.
qint64 WireParser::takeChunked(QByteArray& out, qint64 room) {
    while (m_state == State::Body) {
        switch (m_chunk) {
        case Chunk::Size: {
            const std::optional<QByteArray> line = takeLine(kMaxChunkLine, "a chunk's size line");
            if (!line) return out.size();
            // The size in hex, then maybe extensions after a semicolon, which say nothing to us.
            const qsizetype semicolon = line->indexOf(';');
            const QByteArray digits = (semicolon < 0 ? *line : line->left(semicolon)).trimmed();
            // Fifteen hex digits are 60 bits, so the conversion cannot overflow. "1a" gives 26.
            bool ok = !digits.isEmpty() && digits.size() <= 15;
            for (const char c : digits)
                ok = ok &&
                     ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
            if (!ok) {
                fail(Failure::Malformed, QStringLiteral("a chunk's size is not a number"));
                return out.size();
            }
            m_remaining = digits.toLongLong(nullptr, 16);
            m_chunk = m_remaining == 0 ? Chunk::Trailers : Chunk::Data;
            break;
        }
        case Chunk::Data: {
            // `out` may already hold bytes of earlier chunks from this same call, so they count
            // against the room: with a room of 10 and 6 bytes in it, at most 4 more are taken.
            const qint64 n = qMin<qint64>(qMin<qint64>(m_remaining, room - out.size()), buffered());
            if (n > 0) {
                out += QByteArrayView(m_raw).sliced(m_pos, n);
                m_pos += n;
                m_remaining -= n;
            }
            // A chunk used up moves on even with no room left, so the framing after it, up to the
            // last trailer, can still be read in this call.
            if (m_remaining == 0) {
                m_chunk = Chunk::DataEnd;
                break;
            }
            if (buffered() == 0 && m_ended)
                fail(Failure::CutShort, QStringLiteral("the connection ended within a chunk"));
            return out.size(); // out of room or of input
        }
        case Chunk::DataEnd: {
            const std::optional<QByteArray> line = takeLine(2, "the end of a chunk");
            if (!line) return out.size();
            if (!line->isEmpty()) {
                fail(Failure::Malformed,
                     QStringLiteral("a chunk does not end where its size says"));
                return out.size();
            }
            m_chunk = Chunk::Size;
            break;
        }
        case Chunk::Trailers: {
            const qsizetype before = m_pos;
            const std::optional<QByteArray> line = takeLine(kMaxLine, "a trailer line");
            if (!line) return out.size();
            // Summed over all the trailer lines: each is short enough by itself, but their number
            // is not bounded otherwise.
            m_trailerBytes += m_pos - before;
            if (m_trailerBytes > kMaxHeaderBlock) {
                fail(Failure::Malformed, QStringLiteral("the trailers are too long"));
                return out.size();
            }
            if (line->isEmpty()) finishBody();
            break;
        }
        }
    }
    return out.size();
}
