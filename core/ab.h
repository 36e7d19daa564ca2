// A/B: every instance holds two complete settings, A and B. One is heard: it is the
// parameter store, which the host sees, automates and saves as it always did. The other is
// kept here until the user switches to it, and is saved beside the store (core/state_text.h),
// so that the host, its automation and its project always hold the setting that plays.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/editions.h"
#include "core/params.h"

namespace oeq {

enum Slot : int { SLOT_A = 0, SLOT_B = 1 };

// The letter a slot is shown and saved under.
inline char slotLetter(int slot) { return slot == SLOT_B ? 'B' : 'A'; }

// The setting that is not heard, one value per parameter of the edition, and which slot is
// heard (the kept one is the other).
struct KeptSetting {
    double values[MAX_PARAMS] = {};
    int heard = SLOT_A;
    int keptSlot() const { return heard == SLOT_B ? SLOT_A : SLOT_B; }
};

// The kept setting as the edition's defaults with A heard: a fresh instance's, where A = B.
KeptSetting defaultKept(const Edition& e);
// A = B: the kept values are the heard ones, bit for bit.
bool keptIsHeard(const Edition& e, const KeptSetting& kept, const std::atomic<double>* heard);
bool keptIsHeard(const Edition& e, const KeptSetting& kept, const double* heard);

// The instance's kept setting, shared by the threads that save and load the state, the editor
// and (in LV2, where the editor's messages arrive in the run) the audio thread. One writer at
// a time; the writer never waits, allocates or frees, so it may be the audio thread. A reader
// retries while a write is under way, so it sees one whole setting, never a mixture.
class KeptStore {
public:
    explicit KeptStore(const Edition& e) { store(defaultKept(e)); }
    KeptStore(const KeptStore&) = delete;
    KeptStore& operator=(const KeptStore&) = delete;

    // A setting of its own: the store follows the heard one no longer.
    void store(const KeptSetting& kept);
    KeptSetting load() const;

    // A state that held no kept setting loads as A = B, but a host may hand over the heard
    // values after the state (LV2 restores its ports apart from the state). Until settle()
    // is given the heard values, the store follows them: load() is then not to be trusted,
    // and following() says so.
    void followHeard() { follow_.store(true, std::memory_order_release); }
    bool following() const { return follow_.load(std::memory_order_acquire); }
    // When following: the heard values become the kept ones, A heard. Returns whether it did.
    bool settle(const Edition& e, const std::atomic<double>* heard);

private:
    std::atomic<uint32_t> sequence_{0};  // odd while a write is under way
    std::atomic<double> values_[MAX_PARAMS] = {};
    std::atomic<int> heard_{SLOT_A};
    std::atomic<bool> follow_{false};
};

}  // namespace oeq
