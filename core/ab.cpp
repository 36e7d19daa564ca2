/*
 * Builds, resolves and compares the kept A/B setting, and shares it between threads through a
 * sequence counter. keptValues gives the kept setting its own values; resolveKept fills them from
 * the heard values only while A = B; keptIsHeard compares them with the heard values.
 * KeptStore::store makes the sequence odd, writes every field, then makes it even. KeptStore::load
 * retries until the sequence is even and unchanged across its copy.
 */
#include "core/ab.h"

#include <thread>

namespace oeq {

KeptSetting keptValues(const Edition& e, const double* values, int heard) {
    KeptSetting k;
    for (int id = 0; id < e.paramCount; ++id) k.values[id] = values[id];
    // Any heard value other than SLOT_B becomes SLOT_A, so the slot stays 0 or 1.
    k.heard = heard == SLOT_B ? SLOT_B : SLOT_A;
    k.same = false;
    return k;
}

void resolveKept(const Edition& e, KeptSetting& kept, const double* heard) {
    if (!kept.same) return;
    for (int id = 0; id < e.paramCount; ++id) kept.values[id] = heard[id];
}

void resolveKept(const Edition& e, KeptSetting& kept, const std::atomic<double>* heard) {
    if (!kept.same) return;
    for (int id = 0; id < e.paramCount; ++id) kept.values[id] = heard[id].load();
}

bool keptIsHeard(const Edition& e, const KeptSetting& kept, const double* heard) {
    if (kept.same) return true;
    for (int id = 0; id < e.paramCount; ++id)
        if (kept.values[id] != heard[id]) return false;
    return true;
}

bool keptIsHeard(const Edition& e, const KeptSetting& kept, const std::atomic<double>* heard) {
    // Each atomic is read once, so the comparison works on one snapshot.
    double v[MAX_PARAMS];
    for (int id = 0; id < e.paramCount; ++id) v[id] = heard[id].load();
    return keptIsHeard(e, kept, v);
}

void KeptStore::store(const KeptSetting& kept) {
    // A relaxed read is enough because only one writer runs at a time.
    const uint32_t s = sequence_.load(std::memory_order_relaxed);
    sequence_.store(s + 1, std::memory_order_relaxed);
    // The odd sequence becomes visible before any field store does.
    std::atomic_thread_fence(std::memory_order_release);
    for (int id = 0; id < MAX_PARAMS; ++id) values_[id].store(kept.values[id], std::memory_order_relaxed);
    heard_.store(kept.heard == SLOT_B ? SLOT_B : SLOT_A, std::memory_order_relaxed);
    same_.store(kept.same, std::memory_order_relaxed);
    // For example, s = 4 becomes 5 during the write and 6 after it.
    sequence_.store(s + 2, std::memory_order_release);
}

KeptSetting KeptStore::load() const {
    KeptSetting k;
    for (;;) {
        const uint32_t before = sequence_.load(std::memory_order_acquire);
        if (before & 1u) {
            // A write is a few dozen stores; the writer may be the audio thread, which is never
            // kept waiting, so the reader is the one that gives way.
            std::this_thread::yield();
            continue;
        }
        for (int id = 0; id < MAX_PARAMS; ++id) k.values[id] = values_[id].load(std::memory_order_relaxed);
        k.heard = heard_.load(std::memory_order_relaxed);
        k.same = same_.load(std::memory_order_relaxed);
        // The field loads are ordered before the recheck, so a changed sequence means a write
        // overlapped the copy, and the copy is retried.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence_.load(std::memory_order_relaxed) == before) return k;
    }
}

}  // namespace oeq
