// The store's link reply: any answer gives an absolute web address with a host, or none.
#include "game/LinkReply.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto link = GameDownloader::readLink(body)) {
        if (!link->isValid() || link->host().isEmpty()) __builtin_trap();
        if (link->scheme() != u"https" && link->scheme() != u"http") __builtin_trap();
    }
    return 0;
}
