// libcrypto's EVP interface: it picks the CPU's SHA instructions where there are any. libcrypto
// is opened on the first hash; should it be missing, Qt's own SHA-256 (several times slower,
// same digests) does the work rather than every download failing.
#include "platform/Sha256.h"

#include "platform/LazyLibrary.h"

#include <QCryptographicHash>
#include <openssl/evp.h>
#include <optional>
#include <stdexcept>

namespace {

struct Libcrypto {
    decltype(&EVP_MD_CTX_new) contextNew;
    decltype(&EVP_MD_CTX_free) contextFree;
    decltype(&EVP_sha256) sha256;
    decltype(&EVP_DigestInit_ex) init;
    decltype(&EVP_DigestUpdate) update;
    decltype(&EVP_DigestFinal_ex) final;
};

// Loaded once for every thread (downloads hash on a worker); none when the library cannot be
// loaded, which is said once.
const Libcrypto* libcrypto() {
    static const std::optional<Libcrypto> loaded = []() -> std::optional<Libcrypto> {
        try {
            const LazyLibrary library(CARTWHEEL_LIBCRYPTO_SONAME);
            return Libcrypto{
                CARTWHEEL_LAZY_FUNCTION(library, EVP_MD_CTX_new),
                CARTWHEEL_LAZY_FUNCTION(library, EVP_MD_CTX_free),
                CARTWHEEL_LAZY_FUNCTION(library, EVP_sha256),
                CARTWHEEL_LAZY_FUNCTION(library, EVP_DigestInit_ex),
                CARTWHEEL_LAZY_FUNCTION(library, EVP_DigestUpdate),
                CARTWHEEL_LAZY_FUNCTION(library, EVP_DigestFinal_ex),
            };
        } catch (const LazyLibrary::Missing& missing) {
            qWarning("SHA-256 falls back to Qt's slower code: %s", missing.what());
            return std::nullopt;
        }
    }();
    return loaded ? &*loaded : nullptr;
}

} // namespace

struct Sha256::State {
    const Libcrypto* lib = libcrypto();
    EVP_MD_CTX* context = lib ? lib->contextNew() : nullptr;
    QCryptographicHash fallback{QCryptographicHash::Sha256};

    ~State() {
        if (context) lib->contextFree(context);
    }
    void begin() {
        if (!lib) {
            fallback.reset();
            return;
        }
        if (!context || lib->init(context, lib->sha256(), nullptr) != 1)
            throw std::runtime_error("SHA-256 is not available");
    }
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {
    m_state->begin();
}

Sha256::~Sha256() = default;

void Sha256::add(const char* data, qsizetype size) {
    if (size <= 0) return;
    if (m_state->lib)
        m_state->lib->update(m_state->context, data, static_cast<size_t>(size));
    else
        m_state->fallback.addData(QByteArrayView(data, size));
}

QByteArray Sha256::finish() {
    QByteArray digest;
    if (m_state->lib) {
        digest.resize(EVP_MAX_MD_SIZE);
        unsigned int length = 0;
        m_state->lib->final(m_state->context, reinterpret_cast<unsigned char*>(digest.data()),
                            &length);
        digest.truncate(static_cast<qsizetype>(length));
    } else {
        digest = m_state->fallback.result();
    }
    m_state->begin();
    return digest;
}
