#pragma once

#include <QByteArray>
#include <cstring>
#include <deque>

// Bytes in the order they came, kept as the pieces they came in: appending shares a piece
// instead of copying it, and reading copies each byte out once.
class ByteQueue {
public:
    void append(const QByteArray& piece) {
        if (piece.isEmpty()) return;
        m_pieces.push_back(piece);
        m_size += piece.size();
    }
    qint64 size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    void clear() {
        m_pieces.clear();
        m_front = 0;
        m_size = 0;
    }
    // Copies up to `max` bytes into `out` (none when `out` is null) and drops them.
    qint64 read(char* out, qint64 max) {
        qint64 done = 0;
        while (done < max && !m_pieces.empty()) {
            const QByteArray& piece = m_pieces.front();
            const qint64 n = qMin<qint64>(max - done, piece.size() - m_front);
            if (out) memcpy(out + done, piece.constData() + m_front, size_t(n));
            done += n;
            m_front += n;
            if (m_front == piece.size()) {
                m_pieces.pop_front();
                m_front = 0;
            }
        }
        m_size -= done;
        return done;
    }

private:
    std::deque<QByteArray> m_pieces;
    qint64 m_front = 0; // bytes of the first piece already read
    qint64 m_size = 0;
};
