// CommonCrypto, part of macOS.
#include "platform/Sha256.h"

#include <CommonCrypto/CommonDigest.h>

struct Sha256::State {
    CC_SHA256_CTX context;
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {
    CC_SHA256_Init(&m_state->context);
}

// Defined here, where State is complete, as unique_ptr needs for deleting it.
Sha256::~Sha256() = default;

void Sha256::add(const char* data, qsizetype size) {
    // CC_LONG is 32 bits: feed large blocks in pieces.
    constexpr qsizetype kPiece = qsizetype(1) << 30;
    // 2.5 GiB goes in as 1, 1 and 0.5 GiB; a size of zero or less adds nothing.
    while (size > 0) {
        const qsizetype piece = size < kPiece ? size : kPiece;
        CC_SHA256_Update(&m_state->context, data, static_cast<CC_LONG>(piece));
        data += piece;
        size -= piece;
    }
}

QByteArray Sha256::finish() {
    QByteArray digest(CC_SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    CC_SHA256_Final(reinterpret_cast<unsigned char*>(digest.data()), &m_state->context);
    // A finished context cannot take more data, so a new digest starts here.
    CC_SHA256_Init(&m_state->context);
    return digest;
}
