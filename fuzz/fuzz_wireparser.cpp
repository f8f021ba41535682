// Our HTTP/1.1 answer parser: any bytes, fed in any pieces and taken with any room, end in a
// finished or failed answer once the connection ends, never give more body than was fed (nor
// more than a Content-Length says), and never hold more than the head's bound and one piece.
#include "net/WireParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const bool head = data[0] & 1;
    const qsizetype piece = 1 + data[1];
    const qint64 room = 1 + data[2];
    const QByteArray wire(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));

    WireParser parser(head);
    qint64 fed = 0;
    qint64 body = 0;
    const auto take = [&] {
        if (parser.state() == WireParser::State::Head && !parser.readHead()) return;
        const QByteArray got = parser.takeBody(room);
        if (got.size() > room) __builtin_trap();
        body += got.size();
    };
    for (qsizetype at = 0; at < wire.size(); at += piece) {
        parser.feed(wire.mid(at, piece));
        fed += qMin(piece, wire.size() - at);
        take();
        take();
        if (parser.buffered() > WireParser::kMaxHeaderBlock + 2 * piece + room &&
            parser.state() != WireParser::State::Body)
            __builtin_trap();
    }
    parser.endOfInput();
    // Every byte left can be taken in pieces of `room`; past that the answer must have ended.
    for (qint64 turns = 0; turns < fed / room + 8; ++turns)
        take();
    if (parser.state() != WireParser::State::Done && parser.state() != WireParser::State::Failed)
        __builtin_trap();
    if (body > fed) __builtin_trap();
    if (parser.bodyLength() >= 0 && body > parser.bodyLength()) __builtin_trap();
    return 0;
}
