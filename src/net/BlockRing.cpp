/*
 * Lends out fixed slices of one allocation through counted handles. The free list is a stack under
 * m_mutex, while each slot's holder count is atomic, so copying a handle takes no lock. When the
 * count drops to zero, reset() passes the slot to giveBack(), which wakes a waiting taker and may
 * run the callback.
 */
#include "net/BlockRing.h"

BlockRing::BlockRing(int count, qsizetype blockSize, std::function<void()> onFreed)
    : m_blockSize(qMax<qsizetype>(blockSize, 1)), m_slots(size_t(qMax(count, 1))),
      // Left uninitialised: a page costs memory only once a block is first filled.
      m_storage(new char[m_slots.size() * size_t(m_blockSize)]), m_onFreed(std::move(onFreed)) {
    // Room for every slot at once, so the push_back in giveBack() never has to allocate.
    m_free.reserve(m_slots.size());
    // Handed out from the back: the first block first.
    for (size_t i = m_slots.size(); i-- > 0;) {
        // With blocks of 131072 bytes, slot 2 starts at offset 262144.
        m_slots[i].data = m_storage.get() + i * size_t(m_blockSize);
        m_free.push_back(&m_slots[i]);
    }
}

BlockRing::~BlockRing() = default;

BlockRing::Block BlockRing::handOut(Slot* slot) {
    slot->size = 0;
    slot->holders.store(1, std::memory_order_relaxed);
    return Block(this, slot);
}

BlockRing::Block BlockRing::take() {
    const std::lock_guard lock(m_mutex);
    if (m_free.empty()) {
        // Set under the same lock as the check, so a block freed right after cannot slip by
        // unnoticed.
        m_wanted = true;
        return {};
    }
    Slot* slot = m_free.back();
    m_free.pop_back();
    return handOut(slot);
}

BlockRing::Block BlockRing::takeWaiting() {
    std::unique_lock lock(m_mutex);
    m_freed.wait(lock, [this] { return !m_free.empty(); });
    Slot* slot = m_free.back();
    m_free.pop_back();
    return handOut(slot);
}

int BlockRing::freeCount() const {
    const std::lock_guard lock(m_mutex);
    return int(m_free.size());
}

void BlockRing::giveBack(Slot* slot) {
    bool wanted = false;
    {
        const std::lock_guard lock(m_mutex);
        m_free.push_back(slot);
        // Cleared as it is read: several failed takes in a row lead to one callback.
        wanted = std::exchange(m_wanted, false);
    }
    m_freed.notify_one();
    if (wanted && m_onFreed) m_onFreed();
}

BlockRing::Block::Block(const Block& other) : m_ring(other.m_ring), m_slot(other.m_slot) {
    // Relaxed is enough: `other` holds a share meanwhile, so the count cannot reach zero here.
    if (m_slot) m_slot->holders.fetch_add(1, std::memory_order_relaxed);
}

BlockRing::Block& BlockRing::Block::operator=(const Block& other) {
    // The temporary takes its share before the old one is dropped, so a block held by both sides
    // stays out.
    if (this != &other) *this = Block(other);
    return *this;
}

BlockRing::Block::Block(Block&& other) noexcept
    : m_ring(std::exchange(other.m_ring, nullptr)), m_slot(std::exchange(other.m_slot, nullptr)) {}

BlockRing::Block& BlockRing::Block::operator=(Block&& other) noexcept {
    if (this != &other) {
        reset();
        m_ring = std::exchange(other.m_ring, nullptr);
        m_slot = std::exchange(other.m_slot, nullptr);
    }
    return *this;
}

void BlockRing::Block::reset() {
    if (!m_slot) return;
    Slot* slot = std::exchange(m_slot, nullptr);
    BlockRing* ring = std::exchange(m_ring, nullptr);
    // The last holder's release orders every holder's use of the bytes before the next fill.
    if (slot->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) ring->giveBack(slot);
}
