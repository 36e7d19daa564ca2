// The processing loop end to end through the real .clap: routing, precision, the
// output level glide, latency and block-size quirks.
#include <cmath>
#include <vector>

#include "fixture.h"

namespace {

using oeqhost::AudioBuffer;
using oeqhost::InputEvents;

class Audio : public PluginTest {
protected:
    void start(double rate, uint32_t maxFrames = 512) {
        ASSERT_TRUE(inst->activate(rate, 1, maxFrames));
        ASSERT_TRUE(inst->startProcessing());
    }
    void run(AudioBuffer& in, AudioBuffer& out, uint32_t n, const InputEvents* ev = nullptr) {
        ASSERT_EQ(oeqhost::process(plugin, &in, &out, n, ev, nullptr), CLAP_PROCESS_CONTINUE);
        ASSERT_TRUE(out.guardsIntact());
    }
};

TEST_F(Audio, LatencyFollowsTheRate) {
    EXPECT_EQ(inst->latency(), 63u) << "a fresh instance is set up for 48 kHz";
    struct Row {
        double rate;
        uint32_t latency;
    };
    for (const Row& r : {Row{44100, 63}, Row{48000, 63}, Row{79999, 63}, Row{80000, 0}, Row{96000, 0},
                         Row{192000, 0}, Row{22050, 63}}) {
        ASSERT_TRUE(inst->activate(r.rate, 1, 256));
        EXPECT_EQ(inst->latency(), r.latency) << r.rate;
        inst->deactivate();
    }
}

// An impulse comes out peaking exactly where the reported latency says, so a host's
// delay compensation lines the plug-in up with its neighbours.
TEST_F(Audio, ImpulsePeaksAtTheReportedLatency) {
    for (double rate : {44100.0, 48000.0, 88200.0, 96000.0, 192000.0}) {
        SCOPED_TRACE(rate);
        oeqhost::Instance fresh(module(), host);
        ASSERT_TRUE(fresh.activate(rate, 1, 256));
        ASSERT_TRUE(fresh.startProcessing());
        AudioBuffer in(2, 256), out(2, 256);
        in.f32(0)[0] = in.f32(1)[0] = 1.0f;
        ASSERT_EQ(oeqhost::process(fresh.plugin(), &in, &out, 256, nullptr, nullptr), CLAP_PROCESS_CONTINUE);
        for (uint32_t c = 0; c < 2; ++c) {
            int peak = 0;
            for (int i = 1; i < 256; ++i)
                if (std::fabs(out.f32(c)[i]) > std::fabs(out.f32(c)[peak])) peak = i;
            EXPECT_EQ(peak, static_cast<int>(fresh.latency()));
            EXPECT_GT(out.f32(c)[peak], 0.95f);
        }
    }
}

TEST_F(Audio, EqOutIsTheInputDelayedByTheLatency) {
    setParam(13, 0);
    setParam(0, 5);  // settings that would be loud if they leaked through
    setParam(8, -5);
    start(44100);
    AudioBuffer in(2, 400), out(2, 400);
    for (int i = 0; i < 400; ++i) {
        in.f32(0)[i] = std::sin(0.05 * i) * 0.5f;
        in.f32(1)[i] = std::cos(0.021 * i) * 0.25f;
    }
    run(in, out, 400);
    for (uint32_t c = 0; c < 2; ++c)
        for (int i = 0; i < 400; ++i) EXPECT_EQ(out.f32(c)[i], i < 63 ? 0.0f : in.f32(c)[i - 63]) << c << ":" << i;
}

TEST_F(Audio, MonoAndStereoRouting) {
    start(96000);  // no oversampling: a neutral setting passes the signal through
    setParam(2, 5);
    AudioBuffer in2(2, 256), out2(2, 256), in1(1, 256), out1(1, 256);
    for (int i = 0; i < 256; ++i) {
        in1.f32(0)[i] = in2.f32(0)[i] = static_cast<float>(std::sin(0.01 * i));
        in2.f32(1)[i] = 0.0f;
    }
    // Mono in, stereo out: both outputs carry the filtered left channel.
    run(in1, out2, 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(out2.f32(0)[i], out2.f32(1)[i]);
    inst->reset();
    // Stereo in, mono out: only the left input is filtered and written.
    AudioBuffer ref(2, 256);
    run(in2, out1, 256);
    inst->reset();
    run(in2, ref, 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(out1.f32(0)[i], ref.f32(0)[i]);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(ref.f32(1)[i], 0.0f) << "a silent right input stays silent";
}

TEST_F(Audio, DoubleBuffersGoThroughSinglePrecision) {
    start(48000);
    setParam(5, 3);
    AudioBuffer inF(2, 300), outF(2, 300), inD(2, 300, true), outD(2, 300, true);
    for (int i = 0; i < 300; ++i)
        for (uint32_t c = 0; c < 2; ++c) {
            inD.f64(c)[i] = 0.3 * std::sin(0.07 * i + c) + 1e-12;  // below float resolution
            inF.f32(c)[i] = static_cast<float>(inD.f64(c)[i]);
        }
    run(inF, outF, 300);
    inst->reset();
    run(inD, outD, 300);
    for (uint32_t c = 0; c < 2; ++c)
        for (int i = 0; i < 300; ++i) ASSERT_EQ(outD.f64(c)[i], static_cast<double>(outF.f32(c)[i]));
}

TEST_F(Audio, OutputLevelStartsWithoutGlideThenGlides) {
    setParam(15, 6);
    start(96000);
    AudioBuffer in(1, 200), out(1, 200);
    in.fill(0.5);
    run(in, out, 200);
    const double g6 = std::pow(10.0, 6.0 / 20.0);
    EXPECT_NEAR(out.f32(0)[0], 0.5 * g6, 1e-6);
    EXPECT_NEAR(out.f32(0)[199], 0.5 * g6, 1e-6);

    setParam(15, 0);
    run(in, out, 200);
    const double a = std::exp(-1.0 / (0.02 * 96000));
    double g = g6;
    for (int i = 0; i < 200; ++i) {
        g += (1.0 - g) * (1.0 - a);
        ASSERT_NEAR(out.f32(0)[i], 0.5 * g, 2e-6) << i;
    }
    // After one time constant about 63 % of the way.
    for (int k = 0; k < 9; ++k) run(in, out, 200);  // 2000 samples ≈ 20.8 ms
    const double done = (g6 - out.f32(0)[199] / 0.5) / (g6 - 1.0);
    EXPECT_NEAR(done, 1 - std::exp(-2000.0 / 1920.0), 1e-4);
}

// A host that ignores the block size it announced still gets the same audio.
TEST_F(Audio, BlocksLongerThanAnnouncedAndZeroFrames) {
    setParam(4, 8);
    setParam(2, 4);
    std::vector<float> small, big;
    for (int pass = 0; pass < 2; ++pass) {
        oeqhost::Instance fresh(module(), host);
        fresh.ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
        std::string state;
        ASSERT_TRUE(inst->saveState(state));
        ASSERT_TRUE(fresh.loadState(state));
        ASSERT_TRUE(fresh.activate(48000, 1, 64));
        ASSERT_TRUE(fresh.startProcessing());
        const uint32_t block = pass == 0 ? 64 : 1000;
        AudioBuffer in(2, block), out(2, block);
        std::vector<float>& dst = pass == 0 ? small : big;
        for (uint32_t done = 0; done < 2000; done += block) {
            for (uint32_t i = 0; i < block; ++i) in.f32(0)[i] = in.f32(1)[i] = std::sin(0.013 * (done + i));
            ASSERT_EQ(oeqhost::process(fresh.plugin(), &in, &out, block, nullptr, nullptr), CLAP_PROCESS_CONTINUE);
            ASSERT_TRUE(out.guardsIntact());
            dst.insert(dst.end(), out.f32(0), out.f32(0) + block);
            // Zero frames between blocks change nothing.
            ASSERT_EQ(oeqhost::process(fresh.plugin(), &in, &out, 0, nullptr, nullptr), CLAP_PROCESS_CONTINUE);
        }
    }
    small.resize(1984);
    big.resize(1984);
    for (size_t i = 0; i < small.size(); ++i) ASSERT_NEAR(small[i], big[i], 1e-6) << i;
}

// A host may announce the largest block CLAP allows; activation must neither fail
// nor reserve gigabytes for it.
TEST_F(Audio, HugeAnnouncedMaximum) {
    start(48000, 0x7fffffffu);
    AudioBuffer in(2, 4096), out(2, 4096);
    in.f32(0)[0] = 1.0f;
    run(in, out, 4096);
    EXPECT_GT(out.f32(0)[63], 0.9f);
}

}  // namespace
