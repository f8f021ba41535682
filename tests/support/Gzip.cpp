/*
 * Makes gzip bodies in memory with zlib, both well-formed and damaged. A failed setup ends the
 * test program.
 */
#include "Gzip.h"

#include <zlib.h>

QByteArray gzipOfZeros(qint64 bytes) {
    z_stream stream{};
    // 15 window bits plus 16: a gzip wrapper instead of zlib's own.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        qFatal("gzipOfZeros: deflateInit2 failed");
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    char buffer[64 * 1024];
    int flush = Z_NO_FLUSH;
    do {
        // For 2.5 MiB the passes take 1, 1 and 0.5 MiB, and the last one carries Z_FINISH. Zero
        // bytes still make one finishing pass, which gives a complete empty stream.
        const qint64 take = qMin<qint64>(bytes, zeros.size());
        bytes -= take;
        flush = bytes == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = uInt(take);
        // A full buffer may mean that deflate has more to hand over, so it runs again until some
        // room is left.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

QByteArray damagedGzip() {
    return QByteArray::fromHex("1f8b0800000000000003") + QByteArray(4096, '\xff');
}

QByteArray gzipOf(const QByteArray& data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        qFatal("gzipOf: deflateInit2 failed");
    // deflateBound() gives the worst-case size, so a single finishing call has enough room; the
    // result is then cut to the bytes really written.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}
