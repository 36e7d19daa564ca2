#include "dsp/fir_plan.h"

#include <algorithm>
#include <cmath>

namespace oeq {

namespace {

// Half the time the kernel spans. The boosted third-octave bell at 20 Hz rings longest: its
// poles decay with τ = 2Q/ω0 ≈ 69 ms, and with 0.21 s either side of the centre its peak comes
// out within about 0.28 dB.
constexpr double HALF_SPAN_SECONDS = 0.21;
constexpr int MAX_LATENCY = (1 << 16) - 1;
constexpr int MIN_LATENCY = FIR_HEAD;
constexpr double FADE_SECONDS = 0.02;

FirLevel levelOf(int block, int parts) {
    FirLevel l;
    l.block = block;
    l.parts = parts;
    l.offset = block;
    l.bins = block + 1;
    l.stride = (l.bins + FIR_BIN_ALIGN - 1) / FIR_BIN_ALIGN * FIR_BIN_ALIGN;
    return l;
}

int roundUp(int n, int to) { return (n + to - 1) / to * to; }

}  // namespace

FirPlan firPlan(double rate, int tailBlock) {
    if (!(rate > 0.0) || !std::isfinite(rate)) rate = 48000.0;
    FirPlan p;
    p.rate = rate;
    p.latency = static_cast<int>(std::clamp(std::round(HALF_SPAN_SECONDS * rate), double(MIN_LATENCY), double(MAX_LATENCY)));
    p.length = 2 * p.latency + 1;
    const int headParts = roundUp(p.length, FIR_HEAD) / FIR_HEAD - 1;
    if (tailBlock <= FIR_HEAD && headParts > FIR_MAX_HEAD_PARTS) tailBlock = FIR_TAIL_BLOCK;
    if (tailBlock > FIR_HEAD) {
        p.padded = std::max(roundUp(p.length, tailBlock), 2 * tailBlock);
        p.levels = 2;
        p.level[0] = levelOf(FIR_HEAD, tailBlock / FIR_HEAD - 1);
        p.level[1] = levelOf(tailBlock, p.padded / tailBlock - 1);
    } else {
        p.padded = roundUp(p.length, FIR_HEAD);
        p.levels = 1;
        p.level[0] = levelOf(FIR_HEAD, headParts);
    }
    // Sampling the magnitude at twice the span the partitions cover keeps the time aliasing of
    // the ideal response out of the taps that are kept; a power of two is KissFFT's fastest size.
    p.designSize = 1;
    while (p.designSize < 2 * p.padded) p.designSize *= 2;
    p.fade = static_cast<int>(std::ceil(FADE_SECONDS * rate));
    return p;
}

void FirKernel::allocate(const FirPlan& plan) {
    head.assign(FIR_HEAD, 0.0f);
    for (int l = 0; l < FIR_MAX_LEVELS; ++l) {
        const size_t n = l < plan.levels ? size_t(plan.level[l].parts) * plan.level[l].stride : 0;
        re[l].assign(n, 0.0f);
        im[l].assign(n, 0.0f);
    }
}

}  // namespace oeq
