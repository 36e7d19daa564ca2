// A/B: every instance holds two complete settings, A and B. One is heard: it is the
// parameter store, which the host sees, automates and saves as it always did. The other is
// kept here, and saved beside the store (core/state_text.h), so that the host, its automation
// and its project always hold the setting that plays.
//
// Until the user makes them differ, A = B: the kept setting is the heard one, whatever the
// host or the user does to it, and a state holds one setting, as it did before A/B existed.
// The first switch to the other slot (or APPLY, which keeps the setting it replaces) gives the
// kept setting values of its own; COPY gives it the heard values, to part from them as the
// heard setting changes.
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
// heard (the kept one is the other). With `same`, A = B: the kept setting is the heard one,
// and `values` mean nothing until resolveKept() fills them in.
struct KeptSetting {
    double values[MAX_PARAMS] = {};
    int heard = SLOT_A;
    bool same = true;
    int keptSlot() const { return heard == SLOT_B ? SLOT_A : SLOT_B; }
};

// A kept setting of values of its own.
KeptSetting keptValues(const Edition& e, const double* values, int heard);
// The kept values, the heard ones where A = B.
void resolveKept(const Edition& e, KeptSetting& kept, const double* heard);
void resolveKept(const Edition& e, KeptSetting& kept, const std::atomic<double>* heard);
// Whether the two settings sound the same: A = B, or kept values equal to the heard ones bit
// for bit.
bool keptIsHeard(const Edition& e, const KeptSetting& kept, const double* heard);
bool keptIsHeard(const Edition& e, const KeptSetting& kept, const std::atomic<double>* heard);

// The instance's kept setting, shared by the threads that save and load the state, the editor
// and (in LV2, where the editor's messages arrive in the run) the audio thread. One writer at
// a time; the writer never waits, allocates or frees, so it may be the audio thread. A reader
// retries while a write is under way, so it sees one whole setting, never a mixture.
class KeptStore {
public:
    KeptStore() { store(KeptSetting{}); }  // A = B, A heard
    KeptStore(const KeptStore&) = delete;
    KeptStore& operator=(const KeptStore&) = delete;

    void store(const KeptSetting& kept);
    KeptSetting load() const;

private:
    std::atomic<uint32_t> sequence_{0};  // odd while a write is under way
    std::atomic<double> values_[MAX_PARAMS] = {};
    std::atomic<int> heard_{SLOT_A};
    std::atomic<bool> same_{true};
};

}  // namespace oeq
