// oeq::Channel against its literal twin: any later speed-up of the per-sample path must
// keep the output of the plain transcription.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dsp/channel.h"
#include "tests/dsp/reference_channel.h"

namespace {

oeq::Setting randomSetting(std::mt19937& rng) {
    std::uniform_real_distribution<double> knob(-1.1, 1.1), pos(-0.1, 1.1);
    std::uniform_int_distribution<int> sel(-1, 4);
    oeq::Setting s;
    for (double& g : s.gain) g = knob(rng);
    for (double& q : s.q) q = pos(rng);
    for (double& f : s.freq) f = pos(rng);
    s.low = sel(rng);
    s.high = sel(rng);
    s.range = sel(rng) - 1;
    s.on = rng() % 4 != 0;
    return s;
}

// Every block length from 0 upward, settings that change now and then (mid-glide,
// mid-crossfade, mid-fade), an occasional reset, and guard zones that catch a write past
// either end of the block.
TEST(ChannelReference, MatchesLiteralTwin) {
    constexpr int GUARD = 16;
    constexpr float SENTINEL = 1234.5f;
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        std::mt19937 rng{static_cast<unsigned>(rate)};
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        oeq::Channel fast;
        oeqtest::ReferenceChannel ref;
        fast.prepare(rate);
        ref.prepare(rate);
        oeq::Setting s = randomSetting(rng);
        for (int n = 0; n <= 200; ++n) {
            if (rng() % 5 == 0) s = randomSetting(rng);
            if (rng() % 60 == 0) {
                fast.restart(s);
                ref.restart(s);
            }
            std::vector<float> a(n + 2 * GUARD, SENTINEL);
            for (int i = 0; i < n; ++i) a[GUARD + i] = sample(rng);
            std::vector<float> b = a;
            fast.process(a.data() + GUARD, n, s);
            ref.process(b.data() + GUARD, n, s);
            for (int i = 0; i < GUARD; ++i) {
                ASSERT_EQ(a[i], SENTINEL);
                ASSERT_EQ(a[GUARD + n + i], SENTINEL);
            }
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(a[GUARD + i], b[GUARD + i], 1e-6 * std::max(1.0f, std::fabs(b[GUARD + i])))
                    << "block " << n << " sample " << i;
        }
        EXPECT_EQ(fast.crossfade(), ref.xfade);
        EXPECT_EQ(fast.mix(), ref.mix);
    }
}

}  // namespace
