#pragma once

#include <QByteArray>
#include <memory>

// Unpacks a gzip or deflate body as it arrives, into room the caller gives, so however far a
// small body would unpack, no more of it exists at once than the caller takes. We ask servers
// for unencoded answers and do not let Qt unpack: Qt's unpacking reads ahead past our bounds
// and reports its failure after ours.
class BodyDecoder {
public:
    BodyDecoder();
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder&) = delete;
    BodyDecoder& operator=(const BodyDecoder&) = delete;

    // Whether a reply's Content-Encoding needs unpacking; throws nothing, "identity" and none
    // need none.
    static bool needed(const QByteArray& contentEncoding);
    // Whether this decoder can unpack that encoding (gzip, x-gzip, deflate).
    static bool known(const QByteArray& contentEncoding);

    // More of the encoded body.
    void feed(const QByteArray& encoded);
    // Up to `room` unpacked bytes into `out`; 0 when it needs more input or has ended; -1 when
    // the data is damaged.
    qint64 take(char* out, qint64 room);
    // The whole stream has been unpacked.
    bool ended() const;
    // take() may give more without more input.
    bool pending() const;

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    QByteArray m_input;
};
