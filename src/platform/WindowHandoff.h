#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One window per support folder. The first window claims it and listens on a local socket that
// only its user can reach; a later launch finds the claim taken, hands its request (bring the
// window to the front, and play a ROM if it was given one) to the first window, and leaves
// without touching anything else.
class WindowHandoff : public QObject {
    Q_OBJECT
public:
    enum class Claim { Taken, HeldElsewhere, Unavailable };

    explicit WindowHandoff(const QString& supportFolder, QObject* parent = nullptr);
    ~WindowHandoff() override;

    // Claims the window for this process. A claim left by a process that is gone is taken over;
    // Unavailable means the claim file cannot be made, and the window then opens on its own.
    Claim claim();
    // Starts answering later launches; call with the claim taken and an event loop to come.
    bool listen();

    // For a later launch, without an event loop: asks the first window to come to the front and
    // to play `rom` (an absolute path, or empty for none). Waits up to `timeoutMs` for the
    // first window, which claims before it listens; true once it has confirmed.
    static bool handOver(const QString& supportFolder, const QString& rom, int timeoutMs = 10000);

    // The server name (a socket path where the platform allows one that long).
    static QString serverName(const QString& supportFolder);

signals:
    // A later launch asked for the window; `rom` is empty when it brought none.
    void requested(const QString& rom);

private:
    void answer(QLocalSocket* socket);

    QString m_support;
    std::unique_ptr<QLockFile> m_claim;
    QLocalServer* m_server = nullptr;
};
