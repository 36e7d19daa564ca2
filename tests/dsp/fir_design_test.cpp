// The linear-phase plan per rate, and what the kernel design promises by itself; its
// magnitude is measured from the engine's output in tests/core/linear_phase_test.cpp.
#include "dsp/fir_design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(FirPlan, LengthLatencyAndLayoutPerRate) {
    const struct {
        double rate;
        int latency, levels, fade;
    } rows[] = {{44100, 9261, 1, 882},  {48000, 10080, 1, 960},   {88200, 18522, 2, 1764},
                {96000, 20160, 2, 1920}, {22050, 4631, 1, 441},   {192000, 40320, 2, 3840},
                {768000, 65535, 2, 15360}, {0, 10080, 1, 960},    {std::nan(""), 10080, 1, 960}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.rate);
        const oeq::FirPlan p = oeq::firPlan(r.rate);
        EXPECT_EQ(p.latency, r.latency);
        EXPECT_EQ(p.length, 2 * r.latency + 1);
        EXPECT_EQ(p.levels, r.levels);
        EXPECT_EQ(p.fade, r.fade);
        // The head and the partitions cover the kernel, each level starting one block in.
        int covered = oeq::FIR_HEAD;
        for (int l = 0; l < p.levels; ++l) {
            EXPECT_EQ(p.level[l].offset, covered);
            EXPECT_EQ(p.level[l].offset, p.level[l].block);
            covered += p.level[l].parts * p.level[l].block;
        }
        EXPECT_EQ(covered, p.padded);
        EXPECT_GE(p.padded, p.length);
        EXPECT_GE(p.designSize, 2 * p.padded);
    }
}

oeq::Setting busy() {
    oeq::Setting s;
    const double g[5] = {0.6, -1.0, 0.8, -0.3, 1.0};
    for (int b = 0; b < 5; ++b) s.gain[b] = g[b];
    s.q[0] = 1.0, s.freq[0] = 0.0, s.freq[2] = 0.9, s.low = 2, s.high = 1, s.range = 2;
    return s;
}

// The taps mirror about the centre to the last bit, the same setting gives the same kernel bit
// for bit, and the EQ in/out switch is no part of it.
TEST(FirDesign, SymmetricDeterministicAndBlindToEqOut) {
    const oeq::FirPlan plan = oeq::firPlan(48000);
    oeq::FirDesigner a, b;
    a.prepare(plan);
    b.prepare(plan);
    oeq::FirKernel ka, kb, kc;
    for (auto* k : {&ka, &kb, &kc}) k->allocate(plan);
    oeq::Setting s = busy();
    a.design(s, ka);
    const std::vector<float> taps = a.taps();
    for (int i = 1; i <= plan.latency; ++i) ASSERT_EQ(taps[plan.latency - i], taps[plan.latency + i]) << i;
    for (int i = plan.length; i < plan.padded; ++i) ASSERT_EQ(taps[i], 0.0f);
    a.design(oeq::Setting{}, kc);  // something else in between
    a.design(s, kc);
    s.on = false;
    b.design(s, kb);
    EXPECT_TRUE(oeq::sameKernel(s, busy()));
    EXPECT_EQ(ka.head, kb.head);
    EXPECT_EQ(ka.head, kc.head);
    for (int l = 0; l < plan.levels; ++l) {
        EXPECT_EQ(ka.re[l], kb.re[l]);
        EXPECT_EQ(ka.im[l], kc.im[l]);
    }
    oeq::Setting t = busy();
    t.freq[1] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(oeq::sameKernel(t, t));
    EXPECT_FALSE(oeq::sameKernel(t, busy()));
}

}  // namespace
