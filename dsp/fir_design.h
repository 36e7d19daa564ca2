// The linear-phase kernel of a setting: a symmetric FIR whose magnitude is the analog shape
// the graph draws (oeq::responseAt), delivered as the convolver's partition spectra.
#pragma once

#include <vector>

#include "dsp/fir_plan.h"
#include "dsp/real_fft.h"
#include "dsp/setting.h"

namespace oeq {

// Samples the five bands' analog magnitude on an FFT grid, turns it into the zero-phase
// impulse response, keeps `plan.length` taps about the centre under a window that is flat
// over the inner 70 % and falls as a half cosine over the outer 30 % on each side, and
// transforms the head and the partitions. The flat middle keeps the slow ring of a narrow
// low bell whole; the cosine ends keep the window's leakage low. Below 10 Hz, where the
// tolerance no longer asks for anything, the magnitude is continued smoothly to a constant
// (a cubic in log-magnitude from 10 down to 5 Hz): the sub-hertz corners of broad cuts would
// otherwise leave tails far longer than the kernel, and their truncation would show within a
// deep cut above 20 Hz.
//
// The EQ in/out switch is not part of the kernel (the engine blends with the delayed input), so
// a setting's `on` is ignored. The same setting gives the same kernel bit for bit.
// Whether a and b give the same kernel: every control but the EQ in/out switch alike.
bool sameKernel(const Setting& a, const Setting& b);

class FirDesigner {
public:
    // Allocates for the plan's rate (main thread or a worker); design() then allocates nothing.
    void prepare(const FirPlan& plan);
    const FirPlan& plan() const { return plan_; }

    // The kernel of s into k (allocated for the same plan): under a millisecond of one core at
    // 48 kHz, two at 96 kHz.
    void design(const Setting& s, FirKernel& k);
    // Any kernel given by its taps (plan.padded of them, the first one oldest), partitioned.
    void load(const float* taps, FirKernel& k);
    // The taps of the last design, plan.padded of them, the centre at plan.latency.
    const std::vector<float>& taps() const { return taps_; }

private:
    FirPlan plan_;
    RealFft inverse_;
    RealFft level_[FIR_MAX_LEVELS];
    std::vector<double> power_;   // |H|² at each grid bin
    std::vector<Bin> bins_;       // designSize / 2 + 1
    std::vector<float> impulse_;  // designSize
    std::vector<float> window_;   // latency + 1, from the centre outwards
    std::vector<float> taps_;     // padded
    std::vector<float> block_;    // 2 · the largest block
};

}  // namespace oeq
