/*
 * Feeds one running SHA-256 from a job queue: callers push blocks, file prefixes and restarts, and
 * a single worker takes them in order, so the digest follows the order of the calls. The hasher
 * and its failure flag are locals of run(), which lets the worker hash without holding the lock.
 * result() sets m_wantDigest and sleeps until the worker has emptied the queue, stored the digest
 * and cleared the flag.
 */
#include "net/BackgroundHash.h"

#include "platform/Sha256.h"

#include <QFile>

namespace {

constexpr qint64 kPrefixBlock = 1024 * 1024;

bool hashFilePrefix(Sha256& hash, const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
    QByteArray block(kPrefixBlock, Qt::Uninitialized);
    while (bytes > 0) {
        const qint64 got = file.read(block.data(), qMin(bytes, kPrefixBlock));
        // A file shorter than asked for ends here, with its earlier bytes already in the hash, so
        // the digest is unusable until a restart.
        if (got <= 0) return false;
        hash.add(block.constData(), got);
        bytes -= got;
    }
    return true;
}

} // namespace

BackgroundHash::BackgroundHash() : m_worker([this] { run(); }) {}

BackgroundHash::~BackgroundHash() {
    std::deque<Job> dropped;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_jobs);
    }
    m_changed.notify_all();
    // Their blocks go back now, while the worker may still be busy with the job it holds.
    dropped.clear();
    m_worker.join();
}

void BackgroundHash::push(Job job) {
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void BackgroundHash::addFilePrefix(const QString& path, qint64 bytes) {
    push(Job{.prefixPath = path, .prefixBytes = bytes});
}

void BackgroundHash::add(BlockRing::Block block) {
    // An empty handle has no slot for run() to read from.
    if (block && block.size() > 0) push(Job{.block = std::move(block)});
}

void BackgroundHash::restart() {
    push(Job{.restart = true});
}

std::optional<QString> BackgroundHash::result() {
    std::unique_lock lock(m_mutex);
    m_wantDigest = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_wantDigest; });
    if (m_readFailed) return std::nullopt;
    return QString::fromLatin1(m_digest.toHex());
}

void BackgroundHash::run() {
    Sha256 hash;
    bool readFailed = false;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty() || m_wantDigest; });
        if (m_stopping) return;
        if (m_jobs.empty()) { // asked for the digest and everything is hashed
            m_readFailed = readFailed;
            m_digest = hash.finish();
            m_wantDigest = false;
            // The worker and result() wait on the same condition variable, so waking just one
            // thread could pick the wrong one.
            m_changed.notify_all();
            continue;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        if (job.restart) {
            // Called only to reset the hasher: the digest is discarded and the next job begins a
            // new stream.
            hash.finish();
            readFailed = false;
        } else if (!job.prefixPath.isEmpty()) {
            if (!hashFilePrefix(hash, job.prefixPath, job.prefixBytes)) readFailed = true;
        } else {
            hash.add(job.block.constData(), job.block.size());
        }
        // Back to the ring before the lock is taken again: freeing it may wake the reader.
        job.block.reset();
        lock.lock();
    }
}
