// The store page reader: any page, including invalid UTF-8, gives a token and an upload or
// none, and never crashes. A token found is also encoded for the form body.
#include "game/PageParsing.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString page =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto token = GameDownloader::parseCSRF(page)) {
        if (token->isEmpty()) __builtin_trap(); // the pattern needs one character at least
        GameDownloader::formBody(*token);
    }
    if (const auto upload = GameDownloader::parseUploadID(page)) {
        if (upload->isEmpty()) __builtin_trap();
        for (const QChar c : *upload) {
            if (!c.isDigit()) __builtin_trap();
        }
    }
    // The encoder takes any text, lone surrogates included.
    GameDownloader::formBody(page.left(256));
    return 0;
}
