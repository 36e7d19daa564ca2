/*
 * Builds the 2×2 output matrix for each Listen position and moves between matrices with a
 * smoothstep crossfade. moveTo sets the start and target, and apply decodes per sample in double
 * while the fade runs, then the rest of the block with the resting matrix.
 */
#include "core/listen.h"

namespace oeq {

Decode decodeFor(Layout layout, int listen) {
    if (layout == Layout::MidSide) {
        switch (listen) {
            case 1: return {{{1, 0}, {1, 0}}};
            case 2: return {{{0, 1}, {0, -1}}};
            // Position 0, and any unknown position, decodes mid and side back: L = M + S, R = M −
            // S.
            default: return {{{1, 1}, {1, -1}}};
        }
    }
    switch (listen) {
        case 1: return {{{1, 0}, {1, 0}}};
        case 2: return {{{0, 1}, {0, 1}}};
        // Left/right at rest is the identity, passing each channel through.
        default: return {{{1, 0}, {0, 1}}};
    }
}

namespace {

// The EQ in/out switch's shape: a linear ramp smoothed at both ends.
double smoothstep(double p) { return p * p * (3.0 - 2.0 * p); }

}  // namespace

Decode ListenFade::now() const {
    if (done_ >= length_) return to_;
    // Only reached while done_ < length_, so length_ is at least 1 here.
    const double t = smoothstep(static_cast<double>(done_) / length_);
    Decode d;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 2; ++k) d.m[c][k] = from_.m[c][k] + (to_.m[c][k] - from_.m[c][k]) * t;
    return d;
}

void ListenFade::moveTo(const Decode& target, int32_t samples) {
    // Asking again for the current target with a fade leaves a running fade alone; a zero or
    // negative length jumps, since from and to are equal and length 0 means rest.
    if (target == to_ && samples > 0) return;
    from_ = samples > 0 ? now() : target;
    to_ = target;
    done_ = 0;
    length_ = samples > 0 ? samples : 0;
}

void ListenFade::apply(float* first, float* second, uint32_t n) {
    uint32_t i = 0;
    for (; i < n && done_ < length_; ++i, ++done_) {
        const Decode d = now();
        const double a = first[i], b = second[i];
        first[i] = static_cast<float>(d.m[0][0] * a + d.m[0][1] * b);
        second[i] = static_cast<float>(d.m[1][0] * a + d.m[1][1] * b);
    }
    const Decode& d = to_;
    // At the identity the channels are already the output, so the loop is skipped.
    if (d == Decode{{{1, 0}, {0, 1}}}) return;
    // At rest the matrix holds only 0 and ±1, so single precision is exact enough and vectorises.
    const float m00 = float(d.m[0][0]), m01 = float(d.m[0][1]), m10 = float(d.m[1][0]), m11 = float(d.m[1][1]);
    for (; i < n; ++i) {
        const float a = first[i], b = second[i];
        first[i] = m00 * a + m01 * b;
        second[i] = m10 * a + m11 * b;
    }
}

}  // namespace oeq
