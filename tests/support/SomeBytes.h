#pragma once

#include <QByteArray>
#include <QRandomGenerator>

// `size` bytes that compress to nothing and repeat no pattern, the same for the same seed.
inline QByteArray someBytes(qsizetype size, quint32 seed = 42) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}
