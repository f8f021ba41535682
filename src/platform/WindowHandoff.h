#pragma once

#include "platform/FileLock.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

// One window per support folder. The first window claims it and listens on a local socket that
// only its user can reach; a later launch finds the claim taken, hands its request (bring the
// window to the front, and play a ROM if it was given one) to the first window, and leaves
// without touching anything else. The window answers whether it took the request, or the
// sentence that says why not.
class WindowHandoff : public QObject {
    Q_OBJECT
public:
    enum class Claim { Taken, HeldElsewhere, Unavailable };

    // What the first window does with a request; `rom` is empty when the later launch brought
    // none. Gives back the sentence of a refusal, or nothing when the request was taken.
    using Answer = std::function<std::optional<QString>(const QString& rom)>;

    struct Reply {
        enum class Outcome { Taken, Refused, NoAnswer };
        Outcome outcome = Outcome::NoAnswer;
        QString refusal; // with Refused
    };

    explicit WindowHandoff(const QString& supportFolder, QObject* parent = nullptr);
    ~WindowHandoff() override;

    // Claims the window for this process. The claim is the kernel's lock on the claim file, so it
    // ends with the window however the window ends; Unavailable means the claim file cannot be
    // made, and the window then opens on its own.
    Claim claim();
    // Starts answering later launches with `onRequest`; call with the claim taken and an event loop
    // to come.
    bool listen(Answer onRequest);

    // For a later launch, without an event loop: asks the first window to come to the front and
    // to play `rom` (an absolute path, or empty for none). Waits up to `timeoutMs` for the
    // first window, which claims before it listens.
    static Reply handOver(const QString& supportFolder, const QString& rom, int timeoutMs = 10000);

    // The server name (a socket path where the platform allows one that long).
    static QString serverName(const QString& supportFolder);

private:
    void answer(QLocalSocket* socket);

    QString m_support;
    std::optional<FileLock> m_claim;
    Answer m_answer;
    QLocalServer* m_server = nullptr;
};
