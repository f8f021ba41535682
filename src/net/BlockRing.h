#pragma once

#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// A fixed number of equal blocks that a stream passes through, reused for as long as it flows:
// the reader fills a free block and shares it with whoever writes and hashes it, and the block
// comes back when the last of them lets go. Nothing is allocated after construction, so a
// download of any size touches the same pages over and over. The most recently freed block goes
// out first: a stream that never fills the ring touches only the blocks it needs.
//
// Taking blocks is for one thread (the reader); letting go of them is for any thread. The ring
// must outlive every block taken from it.
class BlockRing {
public:
    class Block;

    // `onFreed` is called once after take() found no block free, from the thread that frees the
    // next one, outside every lock; it must not take a block there and then.
    BlockRing(int count, qsizetype blockSize, std::function<void()> onFreed = {});
    ~BlockRing();
    BlockRing(const BlockRing&) = delete;
    BlockRing& operator=(const BlockRing&) = delete;

    // A free block, empty; an empty handle when every block is in use.
    Block take();
    // A free block, waiting for one to come back when every block is in use.
    Block takeWaiting();

    int count() const { return int(m_slots.size()); }
    qsizetype blockSize() const { return m_blockSize; }
    int freeCount() const;

private:
    struct Slot {
        char* data = nullptr;
        qsizetype size = 0;
        std::atomic<int> holders{0};
    };
    Block handOut(Slot* slot);
    void giveBack(Slot* slot);

    const qsizetype m_blockSize;
    std::vector<Slot> m_slots;
    std::unique_ptr<char[]> m_storage;
    std::function<void()> m_onFreed;

    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<Slot*> m_free; // the most recently freed last
    bool m_wanted = false;     // take() found none: call m_onFreed for the next one
};

// One holder's share of a block; copies are further holders of the same bytes. The bytes may be
// changed only while the block has a single holder, before it is shared.
class BlockRing::Block {
public:
    Block() = default;
    Block(const Block& other);
    Block& operator=(const Block& other);
    Block(Block&& other) noexcept;
    Block& operator=(Block&& other) noexcept;
    ~Block() { reset(); }

    explicit operator bool() const { return m_slot != nullptr; }
    char* data() { return m_slot->data; }
    const char* constData() const { return m_slot->data; }
    qsizetype capacity() const { return m_ring->m_blockSize; }
    // How many of its bytes are in use.
    qsizetype size() const { return m_slot->size; }
    void setSize(qsizetype size) { m_slot->size = size; }
    // Lets go of the block; the last holder to let go returns it to the ring.
    void reset();

private:
    friend class BlockRing;
    Block(BlockRing* ring, Slot* slot) : m_ring(ring), m_slot(slot) {}

    BlockRing* m_ring = nullptr;
    Slot* m_slot = nullptr;
};

// How many blocks of what size a download's body passes through: enough that the hash thread
// finds the next block waiting while the reader is woken, few enough to keep memory flat. Since
// only full blocks are handed on, 8 of 128 KiB kept up with the wire and SHA-256 as well as 16
// of 256 KiB did; 4 of 256 KiB did not.
struct RingSize {
    int blocks = 8;
    qsizetype blockSize = 128 * 1024;
};
