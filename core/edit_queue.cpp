#include "core/edit_queue.h"

#include <algorithm>
#include <thread>

namespace oeq {

EditQueue::EditQueue(size_t capacity) : ring_(new EditRecord[capacity ? capacity : 1]), size_(capacity ? capacity : 1) {}

bool EditQueue::empty() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire) &&
           !spilled_.load(std::memory_order_acquire);
}

void EditQueue::lockSpill() {
    // The reader holds the table only while it turns it into records.
    while (spillBusy_.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
}

void EditQueue::ringTrack(const EditRecord& r) {
    if (r.kind != EDIT_VALUE) ringOpen_[r.id] = r.kind == EDIT_BEGIN;
}

bool EditQueue::ringPush(const EditRecord& r) {
    const uint64_t h = head_.load(std::memory_order_relaxed);
    if (h - tail_.load(std::memory_order_acquire) >= size_) return false;
    ring_[h % size_] = r;
    head_.store(h + 1, std::memory_order_release);
    ringTrack(r);
    return true;
}

void EditQueue::spillPush(const EditRecord& r) {
    Spill& s = spill_;
    const int id = r.id;
    if (r.kind == EDIT_VALUE) {
        s.pending[id] = true;
        s.value[id] = r.value;
    } else if (r.kind == EDIT_BEGIN) {
        s.openNow[id] = true;
    } else if (s.openNow[id]) {
        if (s.openAtStart[id]) s.endedSince[id] = true;
        s.openNow[id] = false;
    }
}

void EditQueue::push(const EditRecord& r) {
    if (r.id < 0 || r.id >= MAX_PARAMS) return;
    if (spilling_) {
        lockSpill();
        if (spill_.active) {
            spillPush(r);
            unlockSpill();
            return;
        }
        // The reader has emptied the table: the host now has open what the editor has.
        std::copy(spill_.openNow, spill_.openNow + MAX_PARAMS, ringOpen_);
        spilling_ = false;
        unlockSpill();
    }
    if (ringPush(r)) return;
    lockSpill();
    spill_ = Spill{};
    spill_.active = true;
    std::copy(ringOpen_, ringOpen_ + MAX_PARAMS, spill_.openAtStart);
    std::copy(ringOpen_, ringOpen_ + MAX_PARAMS, spill_.openNow);
    spillPush(r);
    spilling_ = true;
    spilled_.store(true, std::memory_order_release);
    unlockSpill();
}

size_t EditQueue::drain(Emit emit, void* ctx) {
    size_t n = 0;
    uint64_t t = tail_.load(std::memory_order_relaxed);
    const uint64_t h = head_.load(std::memory_order_acquire);
    for (; t != h; ++t, ++n) emit(ctx, ring_[t % size_]);
    tail_.store(t, std::memory_order_release);
    if (spilled_.load(std::memory_order_acquire) && !spillBusy_.exchange(true, std::memory_order_acquire)) {
        n += drainSpill(emit, ctx);
        unlockSpill();
    }
    return n;
}

size_t EditQueue::drainSpill(Emit emit, void* ctx) {
    Spill& s = spill_;
    if (!s.active) return 0;
    // Records that reached the ring before the spill began and after the drain above looked:
    // they are older than anything in the table.
    size_t n = 0;
    uint64_t t = tail_.load(std::memory_order_relaxed);
    const uint64_t h = head_.load(std::memory_order_acquire);
    for (; t != h; ++t, ++n) emit(ctx, ring_[t % size_]);
    tail_.store(t, std::memory_order_release);

    auto send = [&](int id, int kind) {
        emit(ctx, {id, kind == EDIT_VALUE ? s.value[id] : 0.0, kind});
        ++n;
        if (kind == EDIT_VALUE) s.pending[id] = false;
    };
    // The gestures the host already had open: each one's newest value, and its end once the
    // editor ended it (a value that belongs to a later gesture of the same parameter waits
    // for that one).
    for (int id = 0; id < MAX_PARAMS; ++id) {
        if (!s.openAtStart[id]) continue;
        if (s.pending[id] && !(s.endedSince[id] && s.openNow[id])) send(id, EDIT_VALUE);
        if (s.endedSince[id]) send(id, EDIT_END);
    }
    // Every gesture begun and ended meanwhile, one per parameter, with its newest value.
    for (int id = 0; id < MAX_PARAMS; ++id) {
        if (!s.pending[id] || s.openNow[id]) continue;
        send(id, EDIT_BEGIN);
        send(id, EDIT_VALUE);
        send(id, EDIT_END);
    }
    // The gestures the editor has open now that the host does not know yet.
    for (int id = 0; id < MAX_PARAMS; ++id) {
        if (!s.openNow[id] || (s.openAtStart[id] && !s.endedSince[id])) continue;
        send(id, EDIT_BEGIN);
        if (s.pending[id]) send(id, EDIT_VALUE);
    }
    s.active = false;
    spilled_.store(false, std::memory_order_release);
    return n;
}

}  // namespace oeq
