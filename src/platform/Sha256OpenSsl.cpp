// libcrypto's EVP interface: it picks the CPU's SHA instructions where there are any.
#include "platform/Sha256.h"

#include <openssl/evp.h>
#include <stdexcept>

struct Sha256::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
    void begin() {
        if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
            throw std::runtime_error("SHA-256 is not available");
    }
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {
    m_state->begin();
}

Sha256::~Sha256() = default;

void Sha256::add(const char* data, qsizetype size) {
    if (size > 0) EVP_DigestUpdate(m_state->context, data, static_cast<size_t>(size));
}

QByteArray Sha256::finish() {
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_state->context, reinterpret_cast<unsigned char*>(digest.data()), &length);
    digest.truncate(static_cast<qsizetype>(length));
    m_state->begin();
    return digest;
}
