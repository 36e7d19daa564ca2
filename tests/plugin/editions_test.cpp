// The M/S and L/R editions through the real .clap, held against the stereo plug-in: what a
// flat or bypassed setting leaves of the signal, mono-compatible and anti-phase input through
// the M/S plug-in, each side of the L/R plug-in, Listen, their state and ports.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/editions.h"
#include "core/params.h"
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

class Editions : public PluginTest {
protected:
    // `in` through a fresh instance of `id` at `rate`, the values set before processing, in
    // blocks of 512 frames; `later` is sent with the block that starts at frame `at`.
    Signal render(const char* id, double rate, const Values& values, const Signal& in, const Values& later = {},
                  uint32_t at = 0) {
        oeqhost::Instance i(module(), host, id);
        EXPECT_TRUE(i.ok()) << i.error();
        for (auto [p, v] : values) flushValue(i, p, v);
        EXPECT_TRUE(i.activate(rate, 1, BLOCK));
        EXPECT_TRUE(i.startProcessing());
        const uint32_t frames = static_cast<uint32_t>(in[0].size());
        Signal out(2, std::vector<float>(frames));
        AudioBuffer a(2, BLOCK), b(2, BLOCK);
        for (uint32_t done = 0; done < frames; done += BLOCK) {
            const uint32_t n = std::min(BLOCK, frames - done);
            oeqhost::InputEvents ev;
            if (!later.empty() && done == at)
                for (auto [p, v] : later) ev.paramValue(p, v);
            for (uint32_t c = 0; c < 2; ++c) std::memcpy(a.f32(c), in[c].data() + done, n * sizeof(float));
            EXPECT_EQ(oeqhost::process(i.plugin(), &a, &b, n, &ev, nullptr), CLAP_PROCESS_CONTINUE);
            for (uint32_t c = 0; c < 2; ++c) std::memcpy(out[c].data() + done, b.f32(c), n * sizeof(float));
        }
        return out;
    }
};

const double RATES[] = {44100, 48000, 96000};

// Flat, the two-set editions sound as the stereo plug-in flat; with both sets' EQ out they are
// the input delayed by the latency.
TEST_F(Editions, FlatIsTheStereoPluginAndEqOutTheDelayedInput) {
    for (double rate : RATES) {
        SCOPED_TRACE(rate);
        const Signal in = noise(12000, 3);
        const Signal flat = render(STEREO, rate, {}, in);
        const uint32_t latency = rate < 80000 ? 63 : 0;
        Signal delayed(2, std::vector<float>(in[0].size(), 0.0f));
        for (int c = 0; c < 2; ++c)
            for (size_t i = latency; i < in[c].size(); ++i) delayed[c][i] = in[c][i - latency];
        for (const char* id : {MS, LR}) {
            SCOPED_TRACE(id);
            EXPECT_LE(maxDiff(render(id, rate, {}, in), flat), 1e-6);
            EXPECT_LE(maxDiff(render(id, rate, both(SETTING_A, second(SETTING_B)), in, {{13, 0}, {29, 0}}, 0), delayed), 1e-6);
        }
    }
}

// A mono-compatible input has no side: the M/S plug-in gives what the stereo plug-in gives with
// the M setting. An anti-phase input has no mid: what it gives with the S setting.
TEST_F(Editions, MidSideAgainstTheStereoPlugin) {
    for (double rate : RATES) {
        SCOPED_TRACE(rate);
        Signal mono = noise(12000, 5), anti = mono;
        mono[1] = mono[0];
        for (size_t i = 0; i < anti[0].size(); ++i) anti[1][i] = -anti[0][i];
        const Values ms = both(SETTING_A, second(SETTING_B));
        const Signal a = render(STEREO, rate, SETTING_A, mono), b = render(STEREO, rate, SETTING_B, anti);
        EXPECT_LE(maxDiff(render(MS, rate, ms, mono), a), 1e-6);
        EXPECT_LE(maxDiff(render(MS, rate, ms, anti), b), 1e-6);
        // The settings are far apart, so a plug-in that mixed them up could not pass.
        EXPECT_GT(maxDiff(render(STEREO, rate, SETTING_B, mono), a), 0.05);
    }
}

// Dual mono: each channel as the stereo plug-in plays it with that channel's setting.
TEST_F(Editions, LeftRightIsTwoStereoPluginsInOne) {
    const Signal in = noise(12000, 7);
    const Signal lr = render(LR, 48000, both(SETTING_A, second(SETTING_B)), in);
    const Signal a = render(STEREO, 48000, SETTING_A, in), b = render(STEREO, 48000, SETTING_B, in);
    EXPECT_LE(maxDiff({lr[0], lr[0]}, {a[0], a[0]}), 1e-6);
    EXPECT_LE(maxDiff({lr[1], lr[1]}, {b[1], b[1]}), 1e-6);
}

// Listen's positions against the two halves the plug-in makes: the mid M' and side S' (or the
// left and right) taken from its Stereo output.
TEST_F(Editions, ListenPlaysOneHalf) {
    const Signal in = noise(6000, 9);
    const Values setting = both(SETTING_A, second(SETTING_B));
    struct Row {
        const char* id;
        int listen;
        // Output channel c = m[c][0] · first + m[c][1] · second.
        double m[2][2];
    };
    const Row rows[] = {
        {MS, 1, {{1, 0}, {1, 0}}},   // mid only: L = R = M'
        {MS, 2, {{0, 1}, {0, -1}}},  // side only: L = S', R = -S'
        {LR, 1, {{1, 0}, {1, 0}}},   // left only
        {LR, 2, {{0, 1}, {0, 1}}},   // right only
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.id << " listen " << r.listen);
        const Signal stereo = render(r.id, 48000, setting, in);
        Signal halves = stereo;
        if (std::strcmp(r.id, MS) == 0)
            for (size_t i = 0; i < in[0].size(); ++i) {
                halves[0][i] = 0.5f * (stereo[0][i] + stereo[1][i]);
                halves[1][i] = 0.5f * (stereo[0][i] - stereo[1][i]);
            }
        Values withListen = setting;
        withListen.push_back({oeq::P_LISTEN, double(r.listen)});
        const Signal got = render(r.id, 48000, withListen, in);
        Signal want(2, std::vector<float>(in[0].size()));
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < in[0].size(); ++i)
                want[c][i] = static_cast<float>(r.m[c][0] * halves[0][i] + r.m[c][1] * halves[1][i]);
        EXPECT_LE(maxDiff(got, want), 1e-6);
    }
}

// A change of Listen glides over 20 ms, as the EQ in/out switch does: the output leaves the
// old position's at the change and reaches the new one's 20 ms later, each sample in between.
TEST_F(Editions, ListenCrossfades) {
    const Signal in = noise(4096, 11);
    const Values setting = both(SETTING_A, second(SETTING_B));
    const Signal from = render(MS, 48000, setting, in);
    Values side = setting;
    side.push_back({oeq::P_LISTEN, 2});
    const Signal to = render(MS, 48000, side, in);
    const Signal moving = render(MS, 48000, setting, in, {{oeq::P_LISTEN, 2}}, 1024);
    for (int c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < 4096; ++i) {
            const float a = from[c][i], b = to[c][i], x = moving[c][i];
            if (i < 1024)
                ASSERT_EQ(x, a) << c << ":" << i;
            else if (i >= 1024 + 960)
                ASSERT_NEAR(x, b, 1e-6) << c << ":" << i;
            else
                ASSERT_TRUE(x >= std::fmin(a, b) - 1e-6 && x <= std::fmax(a, b) + 1e-6) << c << ":" << i;
        }
}

// A bad sample is silence to the two-set editions too: the output stays finite and is the
// clean run's with those samples zeroed.
TEST_F(Editions, NonFiniteInputCountsAsSilence) {
    Signal dirty = noise(4096, 13), clean = dirty;
    for (uint32_t i = 1000; i < 1010; ++i) {
        dirty[0][i] = std::nanf("");
        dirty[1][i + 500] = -INFINITY;
        clean[0][i] = clean[1][i + 500] = 0.0f;
    }
    for (const char* id : {MS, LR}) {
        const Signal got = render(id, 48000, both(SETTING_A, second(SETTING_B)), dirty);
        for (const auto& ch : got)
            for (float x : ch) ASSERT_TRUE(std::isfinite(x)) << id;
        EXPECT_EQ(maxDiff(got, render(id, 48000, both(SETTING_A, second(SETTING_B)), clean)), 0.0) << id;
    }
}

// 31 lines, read back bit for bit; a stereo setting sets both control sets, the kept A/B one too; a two-set state in
// the stereo plug-in sets what it has (the first set, range and output) and leaves the rest.
TEST_F(Editions, StateMovesAcrossEditions) {
    oeqhost::Instance ms(module(), host, MS), other(module(), host, MS), stereo(module(), host, STEREO);
    for (auto [id, v] : both(both(SETTING_A, second(SETTING_B)), {{14, 2}, {15, -3.3}, {29, 0}, {30, 2}})) flushValue(ms, id, v);
    std::string text;
    ASSERT_TRUE(ms.saveState(text));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 31);
    ASSERT_TRUE(other.loadState(text));
    for (clap_id id = 0; id < 31; ++id) EXPECT_EQ(other.paramValue(id), ms.paramValue(id)) << id;

    // The stereo plug-in's text: both sets from it, Listen back to Stereo.
    for (auto [id, v] : both(SETTING_B, {{13, 0}, {14, 0}, {15, 6}})) flushValue(stereo, id, v);
    std::string stereoText;
    ASSERT_TRUE(stereo.saveState(stereoText));
    ASSERT_TRUE(other.loadState(stereoText));
    for (clap_id id = 0; id < 16; ++id) EXPECT_EQ(other.paramValue(id), stereo.paramValue(id)) << id;
    for (clap_id id = 0; id <= 13; ++id) EXPECT_EQ(other.paramValue(id + 16), stereo.paramValue(id)) << id + 16;
    EXPECT_EQ(other.paramValue(30), 0.0);

    ASSERT_TRUE(stereo.loadState(text));
    for (clap_id id = 0; id < 16; ++id) EXPECT_EQ(stereo.paramValue(id), ms.paramValue(id)) << id;

    // The kept A/B setting moves alike: a stereo one sets both of its control sets.
    ASSERT_TRUE(other.loadState(stereoText + "B 0 -4.5\nB 12 2\nB 15 1\n"));
    std::string kept;
    ASSERT_TRUE(other.saveState(kept));
    for (const char* line : {"\nB 0 -4.5\n", "\nB 16 -4.5\n", "\nB 12 2\n", "\nB 28 2\n", "\nB 15 1\n", "\nB 30 0\n"})
        EXPECT_NE(kept.find(line), std::string::npos) << line << kept;
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 62);
}

// Names say the channel first; the texts and typed values are the stereo plug-in's, per set.
TEST_F(Editions, ParametersOfTwoSets) {
    struct Row {
        const char* id;
        clap_id param;
        const char* name;
    };
    const Row rows[] = {
        {MS, 0, "M Low: Gain"},   {MS, 23, "S Mid 2: Frequency"}, {MS, 13, "M EQ on"},
        {MS, 29, "S EQ on"},      {MS, 14, "Range (unit version)"}, {MS, 15, "Output level (dB)"},
        {MS, 30, "Listen"},       {LR, 11, "L High: Gain"},       {LR, 29, "R EQ on"},
    };
    for (const Row& r : rows) {
        oeqhost::Instance i(module(), host, r.id);
        clap_param_info_t info{};
        ASSERT_TRUE(i.paramInfo(r.param, info));
        EXPECT_STREQ(info.name, r.name);
    }
    oeqhost::Instance ms(module(), host, MS), lr(module(), host, LR);
    EXPECT_EQ(ms.valueText(30, 1), "Mid only");
    EXPECT_EQ(lr.valueText(30, 2), "Right only");
    clap_param_info_t listen{};
    ASSERT_TRUE(ms.paramInfo(30, listen));
    EXPECT_EQ(listen.flags, uint32_t(CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_ENUM));
    double v = 0;
    ASSERT_TRUE(ms.textToValue(30, "Side only", v));
    EXPECT_EQ(v, 2);
    // Every value of every parameter reads back to its own text, as in the stereo plug-in.
    for (clap_id id = 0; id < 31; ++id) {
        clap_param_info_t info{};
        ASSERT_TRUE(ms.paramInfo(id, info));
        for (int k = 0; k <= 20; ++k) {
            const std::string shown = ms.valueText(id, info.min_value + (info.max_value - info.min_value) * k / 20);
            ASSERT_TRUE(ms.textToValue(id, shown, v));
            EXPECT_EQ(ms.valueText(id, v), shown) << id;
        }
    }
}

// Stereo only: the two-set editions refuse a mono configuration and report stereo ports.
TEST_F(Editions, StereoPortsOnly) {
    for (const char* id : {MS, LR}) {
        oeqhost::Instance i(module(), host, id);
        const auto* cap = i.ext<clap_plugin_configurable_audio_ports_t>(CLAP_EXT_CONFIGURABLE_AUDIO_PORTS);
        ASSERT_NE(cap, nullptr);
        const clap_audio_port_configuration_request_t mono{true, 0, 1, CLAP_PORT_MONO, nullptr};
        const clap_audio_port_configuration_request_t stereo{true, 0, 2, CLAP_PORT_STEREO, nullptr};
        EXPECT_FALSE(cap->can_apply_configuration(i.plugin(), &mono, 1)) << id;
        EXPECT_FALSE(cap->apply_configuration(i.plugin(), &mono, 1)) << id;
        EXPECT_TRUE(cap->can_apply_configuration(i.plugin(), &stereo, 1)) << id;
        clap_audio_port_info_t info{};
        ASSERT_TRUE(i.audioPortInfo(0, true, info));
        EXPECT_EQ(info.channel_count, 2u);
    }
}

}  // namespace
