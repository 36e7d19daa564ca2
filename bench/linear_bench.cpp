// The linear-phase mode beside the analog channel pair (channel_bench.cpp, same run): the
// engine per stereo frame at 48 kHz in 256-frame blocks, one kernel for both channels as the
// stereo edition runs it, at rest and with crossfades running back to back; the forced
// two-level layout it is chosen against; and the design of one kernel.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "core/linear_phase.h"
#include "dsp/fir_design.h"

namespace {

constexpr int BLOCK = 256;

// The other benchmarks' knobs: every band away from 0 dB.
oeq::Setting busy(double mid2 = 4.0) {
    oeq::Setting s;
    const double gains[5] = {3, -2, mid2, -3, 2.5};
    for (int b = 0; b < 5; ++b) s.gain[b] = gains[b] / 5.0;
    s.q[0] = 0.4, s.q[1] = 0.6, s.q[2] = 0.8;
    s.freq[0] = 0.3, s.freq[1] = 0.5, s.freq[2] = 0.7;
    return s;
}

// range(0): 0 at rest, 1 with a crossfade running: offline, a new kernel whenever the last fade
// is over, its design and the block that starts its fade left out of the timing;
// range(1): 0 the layout the engine chooses (one level of 256-tap partitions at 48 kHz), else a
// second level of that many taps forced.
void BM_LinearPair(benchmark::State& state) {
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040);  // as the process call runs it
    const bool fading = state.range(0) != 0;
    oeq::LinearPhase e;
    const oeq::Setting a = busy(), b = busy(-4.0);
    e.prepare(48000.0, 2, 1, &a, static_cast<int>(state.range(1)));
    e.setOffline(true);
    std::vector<float> inL(BLOCK), inR(BLOCK), l(BLOCK), r(BLOCK);
    for (int i = 0; i < BLOCK; ++i) inL[i] = 0.25f * std::sin(0.031f * i), inR[i] = 0.25f * std::sin(0.031f * i + 1);
    float* ch[2] = {l.data(), r.data()};
    for (int k = 0; k < 400; ++k) e.process(ch, BLOCK);  // past the latency, so the output is busy too

    long blocks = 0, faded = 0;
    for (auto _ : state) {
        if (fading && !e.fading()) {
            state.PauseTiming();
            e.setTarget(0, e.fades() % 2 ? a : b);
            e.process(ch, BLOCK);
            state.ResumeTiming();
        }
        faded += e.fading();
        l = inL;
        r = inR;
        e.process(ch, BLOCK);
        ++blocks;
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["per_frame"] = benchmark::Counter(
        BLOCK, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The share of timed blocks that started under a crossfade.
    state.counters["fading"] = double(faded) / blocks;
    _mm_setcsr(csr);
}

// One kernel's design on one core, at range(0) Hz.
void BM_LinearDesign(benchmark::State& state) {
    const oeq::FirPlan plan = oeq::firPlan(double(state.range(0)));
    oeq::FirDesigner d;
    d.prepare(plan);
    oeq::FirKernel k;
    k.allocate(plan);
    int i = 0;
    for (auto _ : state) {
        d.design(busy(4.0 * std::sin(0.1 * i++)), k);
        benchmark::DoNotOptimize(k.re[0].data());
    }
    state.counters["taps"] = plan.length;
}

}  // namespace

BENCHMARK(BM_LinearPair)->ArgsProduct({{0, 1}, {0, 2048}})->ArgNames({"fading", "tail"});
BENCHMARK(BM_LinearDesign)->Arg(44100)->Arg(48000)->Arg(96000)->Arg(192000)->Unit(benchmark::kMillisecond);
