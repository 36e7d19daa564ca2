// Cost of the process call per stereo frame at 48 kHz (oversampled), 256-frame
// blocks, through the real .clap: static settings, one knob moving, all bands moving.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/processor.h"
#include "host/audio.h"
#include "host/events.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/process.h"
#include "tests/support/plugin_module.h"

namespace {

constexpr uint32_t BLOCK = 256;

struct Rig {
    // The stereo plug-in unless another id is given. A two-set edition's second control set
    // gets the first's setting, or with `secondSet` one of its own.
    explicit Rig(const char* id = nullptr, bool secondSet = false) {
        std::string error;
        oeqhost::Module* module = oeqtest::pluginModule(&error);
        if (!module) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        inst = std::make_unique<oeqhost::Instance>(*module, host, id);
        inst->activate(48000, 1, BLOCK);
        inst->startProcessing();
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < BLOCK; ++i) in.f32(c)[i] = 0.25f * std::sin(0.031 * i + c);
        // Every band away from 0 dB so none is skipped.
        const double knobs[][2] = {{0, 3}, {2, -2}, {5, 4}, {8, -3}, {11, 2.5}, {4, 3}, {7, 6}, {10, 8}};
        oeqhost::InputEvents ev;
        for (auto& k : knobs) ev.paramValue(static_cast<clap_id>(k[0]), k[1]);
        const double sideKnobs[][2] = {{16, -2}, {18, 3}, {21, -1.5}, {24, 2}, {27, 4}, {20, 7}, {23, 2}, {26, 6}};
        if (secondSet)
            for (auto& k : sideKnobs) ev.paramValue(static_cast<clap_id>(k[0]), k[1]);
        else if (id)
            for (auto& k : knobs) ev.paramValue(static_cast<clap_id>(k[0] + 16), k[1]);
        block(&ev);
        for (int i = 0; i < 200; ++i) block(nullptr);  // settle the glides
    }
    void block(const oeqhost::InputEvents* ev) { oeqhost::process(inst->plugin(), &in, &out, BLOCK, ev, nullptr); }

    oeqhost::Host host;
    std::unique_ptr<oeqhost::Instance> inst;
    oeqhost::AudioBuffer in{2, BLOCK}, out{2, BLOCK};
};

void report(benchmark::State& state) {
    state.counters["per_frame"] = benchmark::Counter(
        BLOCK, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Static(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) rig.block(nullptr);
    report(state);
}

// The M/S plug-in with a setting of its own for each set: the pair runs apart in the vector
// lanes, each lane with its own coefficients. /0: both sets alike (a stereo setting moved
// across), which must cost what the stereo plug-in costs.
void BM_MidSide(benchmark::State& state) {
    Rig rig("net.velmora.ostrel-eq.ms", state.range(0) != 0);
    for (auto _ : state) rig.block(nullptr);
    report(state);
}

// A new value every block keeps the band gliding, so it is redesigned every tick.
void BM_OneKnobMoving(benchmark::State& state) {
    Rig rig;
    oeqhost::InputEvents ev[64];
    for (int i = 0; i < 64; ++i) ev[i].paramValue(7, 5.0 + 4.0 * std::sin(i * 0.1));
    int k = 0;
    for (auto _ : state) rig.block(&ev[k++ & 63]);
    report(state);
}

void BM_AllBandsMoving(benchmark::State& state) {
    Rig rig;
    oeqhost::InputEvents ev[64];
    for (int i = 0; i < 64; ++i) {
        const double s = std::sin(i * 0.1);
        for (clap_id id : {0u, 2u, 5u, 8u, 11u}) ev[i].paramValue(id, 4.0 * s);
        for (clap_id id : {4u, 7u, 10u}) ev[i].paramValue(id, 5.0 + 4.0 * s);
    }
    int k = 0;
    for (auto _ : state) rig.block(&ev[k++ & 63]);
    report(state);
}

// The processing core itself, the first set's knobs of Rig's setting, settled.
struct CoreRig {
    CoreRig(const CoreRig&) = delete;
    explicit CoreRig(oeq::Phase phase = oeq::Phase::Analog) {
        core.phase.store(phase);
        core.activateProcessing(48000, BLOCK);
        const double knobs[][2] = {{0, 3}, {2, -2}, {5, 4}, {8, -3}, {11, 2.5}, {4, 3}, {7, 6}, {10, 8}};
        for (auto& k : knobs) core.values[static_cast<int>(k[0])].store(k[1]);
        core.changed.store(true);
        core.active.store(true);
        for (int c = 0; c < 2; ++c) {
            in[c].resize(BLOCK);
            out[c].resize(BLOCK);
            for (uint32_t i = 0; i < BLOCK; ++i) in[c][i] = 0.25f * std::sin(0.031 * i + c);
            ins[c] = in[c].data();
            outs[c] = out[c].data();
        }
        io.inChannels = io.outChannels = 2;
        io.in32 = ins;
        io.out32 = outs;
    }
    void settle() {
        for (int i = 0; i < 200; ++i) core.process(io, BLOCK);
    }
    oeq::Processor core;
    std::vector<float> in[2], out[2];
    const float* ins[2] = {nullptr, nullptr};
    float* outs[2] = {nullptr, nullptr};
    oeq::BlockIo io;
};

// The static case on the processing core itself, with the analyser's feed off (0) and on (1):
// the feed copies each block's input and output into the rings, and nothing reads them, as
// when an editor falls behind.
void BM_StaticFeed(benchmark::State& state) {
    CoreRig rig;
    rig.core.feedAnalyser.store(state.range(0) != 0);
    rig.settle();
    for (auto _ : state) rig.core.process(rig.io, BLOCK);
    report(state);
}

// COMPARE's loudness meters: off (0), as whenever no editor is open; on (1), as while one is;
// on with COMPARE playing (2), when the meters pause.
void BM_StaticMeters(benchmark::State& state) {
    CoreRig rig;
    rig.core.measureLoudness.store(state.range(0) != 0);
    rig.core.compare.store(state.range(0) == 2);
    rig.settle();
    for (auto _ : state) rig.core.process(rig.io, BLOCK);
    report(state);
}

// The two modes side by side on the processing core at rest, analog (0) and linear (1), with
// the same setting. (A crossfade's cost is the engine's own benchmark's: here the blocks run
// far faster than real time, so the worker's kernels arrive at too few of them to tell.)
void BM_Phase(benchmark::State& state) {
    CoreRig rig(state.range(0) ? oeq::Phase::Linear : oeq::Phase::Analog);
    rig.settle();
    for (auto _ : state) rig.core.process(rig.io, BLOCK);
    report(state);
}

}  // namespace

BENCHMARK(BM_Static);
BENCHMARK(BM_Phase)->Arg(0)->Arg(1)->ArgName("linear");
BENCHMARK(BM_MidSide)->Arg(0)->Arg(1);
BENCHMARK(BM_StaticFeed)->Arg(0)->Arg(1);
BENCHMARK(BM_StaticMeters)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_OneKnobMoving);
BENCHMARK(BM_AllBandsMoving);
BENCHMARK_MAIN();
