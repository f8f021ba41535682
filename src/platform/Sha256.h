#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

// SHA-256 from the platform's own fast library (CommonCrypto on macOS, libcrypto elsewhere).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const char* data, qsizetype size);
    void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
    // The 32-byte digest; the object starts over afterwards.
    QByteArray finish();
    // Lower-case hex of finish().
    QString finishHex() { return QString::fromLatin1(finish().toHex()); }

private:
    struct State;
    std::unique_ptr<State> m_state;
};
