// The LV2 boundary of the processing core, called as a host calls it: ports read once per
// run and clamped, runs of any length in fixed chunks, nothing allocated while running.
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <vector>

#include "lv2/ports.h"
#include "tests/support/count_allocations.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

using oeqtest::allocations;
using oeqtest::counting;

namespace {

constexpr uint32_t LONGEST = 10000;  // past the boundary's chunk

// One instance with every port wired to storage of its own.
struct Rig {
    Rig(uint32_t index, double rate) : d(lv2_descriptor(index)) {
        channels = index == 0 ? 2 : 1;
        h = d->instantiate(d, rate, "", nullptr);
        for (int id = 0; id < PARAM_COUNT; ++id) {
            control[id] = static_cast<float>(PD[id].def);
            d->connect_port(h, id, &control[id]);
        }
        d->connect_port(h, oeqlv2::PORT_LATENCY, &latency);
        d->connect_port(h, oeqlv2::PORT_CPU, &cpu);
        d->connect_port(h, oeqlv2::PORT_IDLE, &idle);
        for (uint32_t c = 0; c < channels; ++c) {
            in[c].assign(LONGEST, 0.0f);
            out[c].assign(LONGEST, 0.0f);
            d->connect_port(h, oeqlv2::audioIn(c), in[c].data());
            d->connect_port(h, oeqlv2::audioOut(c, channels), out[c].data());
        }
        d->activate(h);
    }
    ~Rig() {
        d->deactivate(h);
        d->cleanup(h);
    }
    const LV2_Descriptor* d;
    LV2_Handle h;
    uint32_t channels;
    float control[PARAM_COUNT];
    float latency = -1, cpu = -1, idle = -1;
    std::vector<float> in[2], out[2];
};

TEST(Lv2Dsp, RunAllocatesNothing) {
    for (uint32_t index : {0u, 1u}) {
        Rig rig(index, 48000);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
        for (uint32_t c = 0; c < rig.channels; ++c)
            for (float& x : rig.in[c]) x = noise(rng);
        rig.d->run(rig.h, 256);
        allocations = 0;
        counting = true;
        for (int k = 0; k < 2000; ++k) {
            // Every band moving, the switches flipping, and runs of every length up to
            // past the chunk the boundary cuts them into.
            rig.control[k % PARAM_COUNT] = static_cast<float>(PD[k % PARAM_COUNT].min + (k % 7) * 0.9);
            rig.d->run(rig.h, k % 50 == 0 ? LONGEST : static_cast<uint32_t>(rng() % 700));
        }
        counting = false;
        EXPECT_EQ(allocations.load(), 0) << "plug-in " << index;
    }
}

TEST(Lv2Dsp, PortsAsAHostUsesThem) {
    // Latency and the status outputs, at the rates where the oversampler is in and out.
    struct Row {
        double rate;
        float latency;
    };
    for (const Row& r : {Row{44100, 63}, Row{48000, 63}, Row{96000, 0}}) {
        Rig rig(0, r.rate);
        rig.d->run(rig.h, 0);
        EXPECT_EQ(rig.latency, r.latency) << r.rate;
        EXPECT_EQ(rig.idle, 0.0f);
    }
    // Control values are clamped as host events are: out of range and NaN end at an edge,
    // and the output stays finite.
    Rig rig(1, 48000);
    rig.control[5] = 1e30f;
    rig.control[15] = std::numeric_limits<float>::quiet_NaN();
    rig.in[0][10] = 0.5f;
    rig.d->run(rig.h, 512);
    float peak = 0;
    for (int i = 0; i < 512; ++i) {
        ASSERT_TRUE(std::isfinite(rig.out[0][i]));
        peak = std::fmax(peak, std::fabs(rig.out[0][i]));
    }
    EXPECT_GT(peak, 0.5f * 10.0f) << "Mid 2 at its top and +24 dB out";
    // Two seconds of silence idle the instance, as in the CLAP edition.
    rig.in[0][10] = 0.0f;
    for (int k = 0; k < 20; ++k) rig.d->run(rig.h, 4800);
    EXPECT_EQ(rig.idle, 1.0f);
    // An audio port the host left unconnected gives silence, not a crash.
    rig.d->connect_port(rig.h, oeqlv2::audioIn(0), nullptr);
    rig.out[0][0] = 1.0f;
    rig.d->run(rig.h, 64);
    EXPECT_EQ(rig.out[0][0], 0.0f);
}

}  // namespace
