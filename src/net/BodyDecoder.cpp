/*
 * Wraps zlib's inflate so that the caller sets the pace: feed() hands over packed bytes, and
 * take() unpacks only as much as fits the given room. The flags in Stream carry the outcome of one
 * take() to the next; once the stream has ended or is damaged, it stays so.
 */
#include "net/BodyDecoder.h"

#include <zlib.h>

struct BodyDecoder::Stream {
    z_stream z{};
    bool ready = false;
    bool ended = false;
    bool damaged = false;
    bool filled = false; // the last take() used all its room: zlib may hold more
};

BodyDecoder::BodyDecoder() : m_stream(std::make_unique<Stream>()) {
    // 15 + 32: a gzip or a zlib header, told apart by the stream itself.
    m_stream->ready = inflateInit2(&m_stream->z, 15 + 32) == Z_OK;
    m_stream->damaged = !m_stream->ready;
}

BodyDecoder::~BodyDecoder() {
    if (m_stream->ready) inflateEnd(&m_stream->z);
}

bool BodyDecoder::needed(const QByteArray& contentEncoding) {
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    // A list such as "gzip, br" is needed but not known, so it counts as an encoding that cannot
    // be unpacked.
    return !encoding.isEmpty() && encoding != "identity";
}

bool BodyDecoder::known(const QByteArray& contentEncoding) {
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    return encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate";
}

void BodyDecoder::feed(const QByteArray& encoded) {
    // After 100 bytes of which zlib left 30, the first 70 are dropped and the new piece follows
    // the 30.
    if (m_input.isEmpty()) {
        m_input = encoded;
    } else {
        // What zlib has not taken yet stays in front.
        m_input.remove(0, m_input.size() - qsizetype(m_stream->z.avail_in));
        m_input += encoded;
    }
    // Set anew each time, since changing m_input may move its bytes; zlib reads from them until
    // the next feed().
    m_stream->z.next_in = reinterpret_cast<Bytef*>(m_input.data());
    m_stream->z.avail_in = uInt(m_input.size());
}

qint64 BodyDecoder::take(char* out, qint64 room) {
    if (m_stream->damaged) return -1;
    if (m_stream->ended || !pending() || room <= 0) return 0;
    m_stream->z.next_out = reinterpret_cast<Bytef*>(out);
    // zlib counts room in a uInt, so a larger room is served over several calls.
    m_stream->z.avail_out = uInt(qMin<qint64>(room, 1 << 30));
    const uInt before = m_stream->z.avail_out;
    const int result = inflate(&m_stream->z, Z_NO_FLUSH);
    m_stream->filled = m_stream->z.avail_out == 0;
    if (result == Z_STREAM_END) {
        m_stream->ended = true;
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
        // Z_BUF_ERROR is let through above: it only means that no progress was possible without
        // more input or room.
        m_stream->damaged = true;
        return -1;
    }
    return qint64(before - m_stream->z.avail_out);
}

bool BodyDecoder::ended() const {
    return m_stream->ended;
}

bool BodyDecoder::pending() const {
    return !m_stream->ended && !m_stream->damaged && (m_stream->z.avail_in > 0 || m_stream->filled);
}
