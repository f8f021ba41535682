#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// Reads one HTTP/1.x answer from the bytes of its connection as they come: the status line and
// the headers (interim 1xx answers are passed over), then the body, framed by Content-Length,
// by the chunked transfer coding (trailers read and dropped) or by the end of the connection.
// Every line and the whole header block are bounded, so no answer makes it hold more than those
// bounds and what it was last fed.
class WireParser {
public:
    enum class State { Head, Body, Done, Failed };
    enum class Failure {
        None,
        Malformed, // not HTTP/1.x as it should be: a protocol failure
        CutShort,  // the connection ended before the answer did
    };
    enum class Framing { None, Length, Chunked, UntilClose };

    static constexpr qsizetype kMaxLine = 32 * 1024;
    static constexpr qsizetype kMaxHeaderBlock = 256 * 1024;
    static constexpr qsizetype kMaxChunkLine = 4 * 1024;

    // `bodyless`: the answer to a HEAD request, which has no body whatever it says.
    explicit WireParser(bool bodyless = false) : m_bodyless(bodyless) {}

    // More bytes of the connection.
    void feed(const QByteArray& raw);
    // The connection has ended: nothing more will be fed.
    void endOfInput() { m_ended = true; }

    // Reads the head as far as it has been fed. True once, when the final answer's head is in.
    bool readHead();
    // Up to `room` bytes of the body, as far as it has been fed; at the body's end the state
    // becomes Done.
    QByteArray takeBody(qint64 room);

    State state() const { return m_state; }
    Failure failure() const { return m_failure; }
    QString why() const { return m_why; }
    // Bytes fed and not yet read.
    qsizetype buffered() const { return m_raw.size() - m_pos; }
    bool ended() const { return m_ended; }

    int status() const { return m_status; }
    QByteArray reason() const { return m_reason; }
    int minorVersion() const { return m_minor; }
    // In the order received, names as sent.
    const QList<QPair<QByteArray, QByteArray>>& headers() const { return m_headers; }
    Framing framing() const { return m_framing; }
    // The body's length when its Content-Length gives it, else -1.
    qint64 bodyLength() const { return m_framing == Framing::Length ? m_length : -1; }

private:
    enum class Chunk { Size, Data, DataEnd, Trailers };

    // The next line without its CR LF, or nothing while it is incomplete (then fails past
    // `maxLength`, or at the end of the input).
    std::optional<QByteArray> takeLine(qsizetype maxLength, const char* what);
    bool readStatusLine(const QByteArray& line);
    bool readHeaderLine(const QByteArray& line);
    bool decideFraming();
    qint64 takeChunked(QByteArray& out, qint64 room);
    void fail(Failure failure, const QString& why);
    void finishBody() { m_state = State::Done; }

    QByteArray m_raw;
    qsizetype m_pos = 0;
    bool m_ended = false;
    bool m_bodyless = false;

    State m_state = State::Head;
    Failure m_failure = Failure::None;
    QString m_why;
    bool m_statusRead = false;
    qsizetype m_headBytes = 0;
    int m_status = 0;
    int m_minor = 1;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_headers;

    Framing m_framing = Framing::None;
    qint64 m_length = 0;    // the body's length (Length)
    qint64 m_remaining = 0; // of the body (Length) or of the current chunk (Chunked)
    Chunk m_chunk = Chunk::Size;
    qsizetype m_trailerBytes = 0;
};
