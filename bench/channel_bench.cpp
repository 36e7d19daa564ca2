// The channel pair alone, per stereo frame at 48 kHz (oversampled) in 256-frame blocks, in
// each variant of the kernels: what the process call's figures are made of, and what a
// processor without AVX2 pays.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <cmath>
#include <vector>

#include "dsp/channel.h"
#include "dsp/simd.h"

namespace {

constexpr int BLOCK = 256;

// The process benchmark's knobs: every band away from 0 dB, so none is skipped.
oeq::Setting busy() {
    oeq::Setting s;
    const double gains[5] = {3, -2, 4, -3, 2.5};
    for (int b = 0; b < 5; ++b) s.gain[b] = gains[b] / 5.0;
    s.q[0] = 0.4, s.q[1] = 0.6, s.q[2] = 0.8;
    s.freq[0] = 0.3, s.freq[1] = 0.5, s.freq[2] = 0.7;
    return s;
}

// range(0): 0 SSE2, 1 AVX2/FMA; range(1): 0 static, 1 Mid 2 frequency moving every block,
// 2 all five bands moving.
void BM_ChannelPair(benchmark::State& state) {
    const oeq::Isa before = oeq::activeIsa();
    if (!oeq::useIsa(state.range(0) ? oeq::Isa::Avx2 : oeq::Isa::Sse2)) {
        state.SkipWithError("this processor lacks AVX2/FMA");
        return;
    }
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040);  // as the process call runs it

    oeq::Channel left, right;
    left.prepare(48000.0);
    right.prepare(48000.0);
    oeq::Setting s = busy();
    std::vector<float> inL(BLOCK), inR(BLOCK), l(BLOCK), r(BLOCK);
    for (int i = 0; i < BLOCK; ++i) inL[i] = 0.25f * std::sin(0.031f * i), inR[i] = 0.25f * std::sin(0.031f * i + 1);
    for (int k = 0; k < 200; ++k) oeq::Channel::processStereo(left, right, l.data(), r.data(), BLOCK, s);

    int k = 0;
    for (auto _ : state) {
        const double m = std::sin((k++ & 63) * 0.1);
        if (state.range(1) == 1) s.freq[1] = (5.0 + 4.0 * m) / 10.0;
        if (state.range(1) == 2) {
            for (double& g : s.gain) g = 0.8 * m;
            for (double& f : s.freq) f = (5.0 + 4.0 * m) / 10.0;
        }
        l = inL;
        r = inR;
        oeq::Channel::processStereo(left, right, l.data(), r.data(), BLOCK, s);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["per_frame"] = benchmark::Counter(
        BLOCK, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    _mm_setcsr(csr);
    oeq::useIsa(before);
}

}  // namespace

BENCHMARK(BM_ChannelPair)->ArgsProduct({{0, 1}, {0, 1, 2}})->ArgNames({"avx2", "moving"});
