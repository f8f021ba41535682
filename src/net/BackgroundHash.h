#pragma once

#include "net/BlockRing.h"

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

// SHA-256 of a stream, computed on a worker thread while the caller goes on receiving and
// writing. Blocks are shared with the caller, not copied, and go back to their ring once hashed;
// how many can wait here is bounded by the ring they come from.
class BackgroundHash {
public:
    BackgroundHash();
    // Stops the worker and waits for it; nothing queued is hashed any more, and every queued
    // block goes back to its ring before the worker is waited for.
    ~BackgroundHash();
    BackgroundHash(const BackgroundHash&) = delete;
    BackgroundHash& operator=(const BackgroundHash&) = delete;

    // The first `bytes` bytes of the file at `path`, read by the worker, before what follows.
    void addFilePrefix(const QString& path, qint64 bytes);
    // The block's bytes, up to its size; the caller must not change them any more.
    void add(BlockRing::Block block);
    // Forgets everything added so far.
    void restart();
    // Waits until everything added is hashed; the lower-case hex digest, or none when the
    // file prefix could not be read in full.
    std::optional<QString> result();

private:
    struct Job {
        BlockRing::Block block{};
        QString prefixPath{}; // set for a file prefix
        qint64 prefixBytes = 0;
        bool restart = false;
    };
    void push(Job job);
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    bool m_readFailed = false;
    QByteArray m_digest; // set by the worker when asked through m_wantDigest
    bool m_wantDigest = false;
    std::thread m_worker;
};
