// One channel of the linear-phase mode: uniformly partitioned FFT convolution in levels of
// growing blocks behind a time-domain head, for up to two kernels at once that share the
// input's frequency-domain delay line, so a crossfade between kernels costs only the second
// kernel's multiply-adds and inverse transforms.
#pragma once

#include <vector>

#include "dsp/fir_plan.h"
#include "dsp/real_fft.h"

namespace oeq {

class Convolver {
public:
    // Output slots: a kernel plays in one of them, a kernel fading in in the other.
    static constexpr int SLOTS = 2;

    // Allocates for the plan and clears. Not real-time.
    void prepare(const FirPlan& plan);
    const FirPlan& plan() const { return plan_; }
    // Clears the input history, the delay line and every output: what follows is convolved as if
    // the input had been silent before. The level boundaries keep their places.
    void reset();

    // From the next sample on, slot `slot` plays k: every level's output for the rest of its
    // current block is worked out at once from the delay line, so k's output is whole at once.
    void install(int slot, const FirKernel& k);
    // Samples up to the next level boundary: the longest run process() takes (1 … FIR_CHUNK).
    int room() const { return plan_.level[0].block - phase_ % plan_.level[0].block; }
    // Appends n (1 … room()) input samples and writes, for every slot s whose kernels[s] is
    // set, that kernel's output for them to out[s]. When the run ends on a boundary, each level
    // due transforms its new block and works out its next block's output for those slots.
    // Allocates nothing.
    void process(const float* in, int n, const FirKernel* const* kernels, float* const* out);
    // The last n inputs (n ≤ FIR_CHUNK), delayed by the kernel's latency: the EQ-out signal,
    // in time with the output. Valid until the next call.
    const float* delayed(int n) const { return in_.data() + w_ - n - plan_.latency; }

private:
    struct Level {
        FirLevel shape;
        RealFft fft;
        // The input spectra, one per partition, in split arrays: the newest at `newest`, older
        // ones after it around the ring.
        std::vector<float> re, im;
        int newest = 0;
        // This block's output of each slot's kernel.
        std::vector<float> out[SLOTS];
    };
    // The next block of level l for slot s: Σ_p X(newest − p)·H_p, transformed back.
    void nextBlock(Level& l, int li, int s, const FirKernel& k);

    FirPlan plan_;
    Level level_[FIR_MAX_LEVELS];
    // The input history, oldest first, written at w_; when full, the newest keep_ samples move
    // to the front. It serves the FFT blocks, the head and the delayed dry signal alike.
    std::vector<float> in_;
    int w_ = 0;
    int keep_ = 0;
    int phase_ = 0;  // samples since a boundary of the largest block
    std::vector<Bin> bins_;
    std::vector<float> yr_, yi_, time_;
};

}  // namespace oeq
