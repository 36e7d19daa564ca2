// The linear-phase mode through the real .clap and our host: the mode in the state and what a
// change of it asks of the host, the M/S and L/R editions against the stereo plug-in as the
// analog mode has them, EQ out as the input delayed by the latency, and a knob swept while
// the worker designs kernels.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/params.h"
#include "core/phase.h"
#include "fixture.h"
#include "two_sets.h"

namespace {

using oeqhost::AudioBuffer;
using oeqtest::BLOCK;
using oeqtest::both;
using oeqtest::LR;
using oeqtest::maxDiff;
using oeqtest::MS;
using oeqtest::noise;
using oeqtest::second;
using oeqtest::flushValue;
using oeqtest::SETTING_A;
using oeqtest::SETTING_B;
using oeqtest::Signal;
using oeqtest::STEREO;
using oeqtest::Values;

class Linear : public PluginTest {
protected:
    // The mode through the state, as the command line and a host's project set it.
    void choose(oeqhost::Instance& i, oeq::Phase phase) {
        std::string text;
        ASSERT_TRUE(i.saveState(text));
        ASSERT_TRUE(i.loadState(text + oeq::phaseLine(phase)));
    }
    // `in` through a fresh instance of `id` in the linear mode at `rate`, offline, the values
    // set before activation, in blocks of 512 frames; `move` gives the events of each block.
    Signal render(const char* id, double rate, const Values& values, const Signal& in, bool offline = true,
                  const std::function<Values(uint32_t)>& move = {}) {
        oeqhost::Instance i(module(), host, id);
        EXPECT_TRUE(i.ok()) << i.error();
        for (auto [p, v] : values) flushValue(i, p, v);
        choose(i, oeq::Phase::Linear);
        EXPECT_EQ(i.setRenderMode(offline), true);
        EXPECT_TRUE(i.activate(rate, 1, BLOCK));
        EXPECT_TRUE(i.startProcessing());
        EXPECT_EQ(i.latency(), oeq::latencyOf(oeq::Phase::Linear, rate));
        const uint32_t frames = static_cast<uint32_t>(in[0].size());
        Signal out(2, std::vector<float>(frames));
        AudioBuffer a(2, BLOCK), b(2, BLOCK);
        for (uint32_t done = 0; done < frames; done += BLOCK) {
            const uint32_t n = std::min(BLOCK, frames - done);
            oeqhost::InputEvents ev;
            if (move)
                for (auto [p, v] : move(done)) ev.paramValue(p, v);
            for (uint32_t c = 0; c < 2; ++c) std::memcpy(a.f32(c), in[c].data() + done, n * sizeof(float));
            EXPECT_EQ(oeqhost::process(i.plugin(), &a, &b, n, &ev, nullptr), CLAP_PROCESS_CONTINUE);
            for (uint32_t c = 0; c < 2; ++c) std::memcpy(out[c].data() + done, b.f32(c), n * sizeof(float));
            // In real time the worker has the time a host's blocks give it.
            if (!offline) std::this_thread::sleep_for(std::chrono::microseconds(n * 1000000 / uint32_t(rate) / 4));
        }
        return out;
    }
};

// A saved state names the mode only in the linear mode; it loads into another instance, and
// one without the line is analog. While active a change asks the host for a restart, after
// which the latency is the mode's; inactive, the next activation takes it without one.
TEST_F(Linear, TheModeIsInTheStateAndARestartBringsItsLatency) {
    std::string analog;
    ASSERT_TRUE(inst->saveState(analog));
    ASSERT_TRUE(inst->activate(48000, 1, 256));
    ASSERT_TRUE(inst->startProcessing());
    EXPECT_EQ(inst->latency(), 63u);
    choose(*inst, oeq::Phase::Linear);
    EXPECT_EQ(host.restartRequests.load(), 1);
    EXPECT_EQ(inst->latency(), 63u);  // until the host restarts the plug-in
    ASSERT_TRUE(inst->restartIfAsked());
    EXPECT_TRUE(inst->processing());
    EXPECT_EQ(inst->latency(), 10080u);
    EXPECT_FALSE(inst->restartIfAsked());

    std::string linear;
    ASSERT_TRUE(inst->saveState(linear));
    EXPECT_EQ(linear, analog + "phase linear\n");
    oeqhost::Instance other(module(), host, nullptr);
    ASSERT_TRUE(other.loadState(linear));
    std::string again;
    ASSERT_TRUE(other.saveState(again));
    EXPECT_EQ(again, linear);
    EXPECT_EQ(host.restartRequests.load(), 0);  // `other` was not active
    ASSERT_TRUE(other.activate(96000, 1, 256));
    EXPECT_EQ(other.latency(), 20160u);

    // An older state, or one without the line, is analog.
    ASSERT_TRUE(inst->loadState(analog));
    EXPECT_EQ(host.restartRequests.load(), 1);
    ASSERT_TRUE(inst->restartIfAsked());
    EXPECT_EQ(inst->latency(), 63u);
    // The render extension: offline and real time, nothing else.
    const auto* render = inst->ext<clap_plugin_render_t>(CLAP_EXT_RENDER);
    ASSERT_NE(render, nullptr);
    EXPECT_FALSE(render->has_hard_realtime_requirement(plugin));
    EXPECT_TRUE(render->set(plugin, CLAP_RENDER_OFFLINE));
    EXPECT_TRUE(render->set(plugin, CLAP_RENDER_REALTIME));
    EXPECT_FALSE(render->set(plugin, 2));
}

// As in the analog mode: flat, the two-set editions are the stereo plug-in; with both sets'
// EQ out they are the input delayed by the latency; a mono-compatible input through M/S is the
// stereo plug-in with M's setting, an anti-phase one with S's; L/R is two stereo plug-ins.
TEST_F(Linear, EditionsAsTheAnalogModeHasThem) {
    for (double rate : {44100.0, 96000.0}) {
        SCOPED_TRACE(rate);
        const uint32_t latency = oeq::latencyOf(oeq::Phase::Linear, rate);
        const uint32_t frames = 2 * latency + 3000;
        const Signal in = noise(frames, 3);
        const Signal flat = render(STEREO, rate, {}, in);
        Signal delayed(2, std::vector<float>(frames, 0.0f));
        for (int c = 0; c < 2; ++c) std::copy(in[c].begin(), in[c].end() - latency, delayed[c].begin() + latency);
        EXPECT_LE(maxDiff(flat, delayed), 1e-6);  // a flat kernel is the delay, to float rounding
        for (const char* id : {MS, LR}) {
            SCOPED_TRACE(id);
            EXPECT_LE(maxDiff(render(id, rate, {}, in), flat), 1e-6);
            EXPECT_LE(maxDiff(render(id, rate, both(both(SETTING_A, second(SETTING_B)), {{13, 0}, {29, 0}}), in), delayed), 1e-6);
        }

        Signal mono = in, anti = in;
        mono[1] = mono[0];
        for (uint32_t i = 0; i < frames; ++i) anti[1][i] = -anti[0][i];
        const Values ms = both(SETTING_A, second(SETTING_B));
        const Signal a = render(STEREO, rate, SETTING_A, mono), b = render(STEREO, rate, SETTING_B, anti);
        EXPECT_LE(maxDiff(render(MS, rate, ms, mono), a), 1e-6);
        EXPECT_LE(maxDiff(render(MS, rate, ms, anti), b), 1e-6);
        EXPECT_GT(maxDiff(render(STEREO, rate, SETTING_B, mono), a), 0.05);

        const Signal lr = render(LR, rate, ms, in);
        const Signal left = render(STEREO, rate, SETTING_A, in), right = render(STEREO, rate, SETTING_B, in);
        EXPECT_LE(maxDiff({lr[0], lr[0]}, {left[0], left[0]}), 1e-6);
        EXPECT_LE(maxDiff({lr[1], lr[1]}, {right[1], right[1]}), 1e-6);
    }
}

// A 60 Hz tone through the M/S plug-in's mid 60 Hz bell while its gain knob sweeps from −12 to
// +12 dB over three seconds, a host event every block, in real time through the worker: no
// step between output samples is above the tone's own at the loud end.
TEST_F(Linear, AKnobSweptThroughTheWorkerStepsNoMoreThanTheSignal) {
    constexpr double RATE = 48000;
    const uint32_t frames = static_cast<uint32_t>(4 * RATE);
    Signal tone(2, std::vector<float>(frames));
    for (uint32_t i = 0; i < frames; ++i) tone[0][i] = tone[1][i] = 0.05f * float(std::sin(2 * M_PI * 60 * i / RATE));
    const Values lowBell = {{1, 1}, {0, -5}};
    const auto gainAt = [&](uint32_t frame) {
        const double t = frame / RATE - 0.5;
        return std::clamp(-5.0 + 10.0 * t / 3.0, -5.0, 5.0);
    };
    const Signal loud = render(MS, RATE, {{1, 1}, {0, 5}}, tone);
    const Signal swept = render(MS, RATE, lowBell, tone, false, [&](uint32_t f) { return Values{{0, gainAt(f)}}; });
    const uint32_t from = oeq::latencyOf(oeq::Phase::Linear, RATE);
    const auto largestStep = [&](const Signal& y) {
        double step = 0;
        for (uint32_t i = from + 1; i < frames; ++i) step = std::fmax(step, std::fabs(double(y[0][i]) - y[0][i - 1]));
        return step;
    };
    const double own = largestStep(loud), step = largestStep(swept);
    EXPECT_LT(step, own * 1.01);
    // It did sweep: the output grew from the quiet end to the loud one.
    const auto peak = [&](uint32_t a, uint32_t b) {
        float p = 0;
        for (uint32_t i = a; i < b; ++i) p = std::max(p, std::fabs(swept[0][i]));
        return p;
    };
    EXPECT_GT(peak(frames - 4800, frames), 10 * peak(from, from + 4800));
    RecordProperty("sweep_step", std::to_string(step));
    RecordProperty("fixed_kernel_step", std::to_string(own));
}

}  // namespace
