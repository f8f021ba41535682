#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

// SHA-256 of a stream, computed on a worker thread while the caller goes on receiving and
// writing. Chunks are shared with the caller, not copied; the caller must not change them.
// A bounded queue makes add() wait when the worker falls far behind, so memory stays flat.
class BackgroundHash {
public:
    BackgroundHash();
    // Stops the worker and waits for it; nothing queued is hashed any more.
    ~BackgroundHash();
    BackgroundHash(const BackgroundHash&) = delete;
    BackgroundHash& operator=(const BackgroundHash&) = delete;

    // The first `bytes` bytes of the file at `path`, read by the worker, before what follows.
    void addFilePrefix(const QString& path, qint64 bytes);
    void add(QByteArray chunk);
    // Forgets everything added so far.
    void restart();
    // Waits until everything added is hashed; the lower-case hex digest, or none when the
    // file prefix could not be read in full.
    std::optional<QString> result();

private:
    struct Job {
        QByteArray chunk{};
        QString prefixPath{}; // set for a file prefix
        qint64 prefixBytes = 0;
        bool restart = false;
    };
    void push(Job job, qint64 cost);
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    qint64 m_queuedBytes = 0;
    bool m_busy = false;
    bool m_stopping = false;
    bool m_readFailed = false;
    QByteArray m_digest; // set by the worker when asked through m_wantDigest
    bool m_wantDigest = false;
    std::thread m_worker;
};
