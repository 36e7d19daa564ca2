#include "dsp/fir_plan.h"

#include <algorithm>
#include <cmath>

namespace oeq {

namespace {

// The time the kernel spans. The boosted third-octave bell at 20 Hz rings longest: its poles
// decay with τ = 2Q/ω0 ≈ 69 ms, and over 0.42 s its peak comes out within about 0.28 dB.
constexpr double SPAN_SECONDS = 0.42;
constexpr int TAIL_BLOCK = 2048;
constexpr int HEAD_LEVEL_PARTS = TAIL_BLOCK / FIR_HEAD - 1;  // taps 256 … 2047
constexpr int MIN_PADDED = 2 * TAIL_BLOCK;
constexpr int MAX_PADDED = 1 << 17;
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

}  // namespace

FirPlan firPlan(double rate) {
    if (!(rate > 0.0) || !std::isfinite(rate)) rate = 48000.0;
    FirPlan p;
    p.rate = rate;
    const double blocks = std::round(SPAN_SECONDS * rate / TAIL_BLOCK);
    p.padded = static_cast<int>(std::clamp(blocks * TAIL_BLOCK, double(MIN_PADDED), double(MAX_PADDED)));
    p.length = p.padded - 1;
    p.latency = (p.length - 1) / 2;
    p.levels = 2;
    p.level[0] = levelOf(FIR_HEAD, HEAD_LEVEL_PARTS);
    p.level[1] = levelOf(TAIL_BLOCK, p.padded / TAIL_BLOCK - 1);
    // Sampling the magnitude at twice the kernel's span keeps the time aliasing of the ideal
    // response out of the taps that are kept; a power of two is KissFFT's fastest size.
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
