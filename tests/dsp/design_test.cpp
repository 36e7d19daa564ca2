#include "dsp/design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/dsp/dsp_test_util.h"
#include "tests/dsp/reference_design.h"

namespace {

using oeq::Band;
using oeq::BELL;
using oeq::Biquad;
using oeq::HIGH_SHELF;
using oeqtest::prototypeDb;
using oeqtest::sectionDb;

Biquad designed(const Band& b, double fs) {
    Biquad q;
    oeq::design(q, b, fs);
    return q;
}

// Largest |section − prototype| in dB on a fine logarithmic sweep.
double worstDeviation(const Biquad& q, const Band& b, double fs, double from, double to) {
    double worst = 0.0;
    for (double f = from; f <= to * 1.000001; f *= 1.005)
        worst = std::max(worst, std::fabs(sectionDb(q, f, fs) - prototypeDb(b, f)));
    return worst;
}

TEST(Design, MidBellAt96kFollowsPrototype) {
    const Band boost{1000.0, 0.8877, 12.0, BELL};
    const Biquad q = designed(boost, 96000.0);
    EXPECT_LT(worstDeviation(q, boost, 96000.0, 20.0, 10000.0), 0.01);
    // The least-squares fit wins here: the centre is close but not pinned exactly.
    const double centre = sectionDb(q, 1000.0, 96000.0) - 12.0;
    EXPECT_LT(std::fabs(centre), 0.001);
    EXPECT_GT(std::fabs(centre), 1e-7);
}

TEST(Design, CutIsExactReciprocalOfBoost) {
    const Band rows[] = {{1000.0, 0.8877, 12.0, BELL},
                         {40.0, 1.0 / 3.0, 20.0, BELL},
                         {25000.0, 4.3185, 6.0, BELL},
                         {20000.0, 1.0, 12.0, HIGH_SHELF},
                         {20000.0, 1.0, 3.0, HIGH_SHELF}};
    for (const Band& boost : rows) {
        SCOPED_TRACE(boost.freq);
        Band cut = boost;
        cut.gain = -boost.gain;
        const Biquad up = designed(boost, 96000.0), down = designed(cut, 96000.0);
        for (double f = 20.0; f < 48000.0; f *= 1.1)
            EXPECT_NEAR(sectionDb(up, f, 96000.0) + sectionDb(down, f, 96000.0), 0.0, 1e-9);
    }
    const Biquad cut = designed({1000.0, 0.8877, -12.0, BELL}, 96000.0);
    EXPECT_NEAR(cut.b0, 0.8991, 5e-5);
    EXPECT_NEAR(cut.a1, -1.7419, 5e-5);
}

TEST(Design, BellAtTopOfMid3AboveHostNyquist) {
    const Band b{25000.0, 4.3185, 12.0, BELL};
    EXPECT_NEAR(sectionDb(designed(b, 96000.0), 25000.0, 96000.0), prototypeDb(b, 25000.0), 0.05);
}

TEST(Design, TwentyKiloHertzShelf) {
    const Biquad q = designed({20000.0, 1.0, 12.0, HIGH_SHELF}, 96000.0);
    EXPECT_NEAR(q.b0, 1.9733, 5e-5);
    EXPECT_NEAR(q.b1, -1.0208, 5e-5);
    EXPECT_NEAR(q.a1, -0.0475, 5e-5);
    EXPECT_EQ(q.b2, 0.0);
    EXPECT_EQ(q.a2, 0.0);
    const struct {
        double f, want;
    } points[] = {{20000.0, 6.00}, {10000.0, 2.73}, {100.0, 0.00}};
    for (const auto& p : points) EXPECT_NEAR(sectionDb(q, p.f, 96000.0), p.want, 0.005) << p.f;
}

TEST(Design, FlatBandsPassThroughAndMemoryIsKept) {
    Biquad running;
    running.x1 = 0.25, running.x2 = -0.5, running.y1 = 0.125, running.y2 = 1.5;
    for (double g : {0.0, 1e-4, -1e-4}) {
        oeq::design(running, {20000.0, 1.0, g, HIGH_SHELF}, 88200.0);
        EXPECT_EQ(running.b0, 1.0);
        EXPECT_EQ(running.b1, 0.0);
        EXPECT_EQ(running.b2, 0.0);
        EXPECT_EQ(running.a1, 0.0);
        EXPECT_EQ(running.a2, 0.0);
    }
    for (double f : {20.0, 1000.0, 25000.0}) {
        oeq::design(running, {f, 0.8877, 0.0, BELL}, 88200.0);
        EXPECT_NEAR(running.b0, 1.0, 1e-12);
        EXPECT_NEAR(running.b1, running.a1, 1e-12);
        EXPECT_NEAR(running.b2, running.a2, 1e-12);
    }
    EXPECT_EQ(running.x1, 0.25);
    EXPECT_EQ(running.x2, -0.5);
    EXPECT_EQ(running.y1, 0.125);
    EXPECT_EQ(running.y2, 1.5);
}

TEST(Design, CheckGridStopsAtFortyFivePercentOfRate) {
    const struct {
        double fs;
        int n;
    } rows[] = {{40000.0, 15}, {44100.0, 15}, {48000.0, 15}, {88200.0, 16}, {96000.0, 16},
                {192000.0, 16}, {44.4, 0}, {50.0, 1}, {3000.0, 10}};
    for (const auto& r : rows) EXPECT_EQ(oeq::bellCheckCount(r.fs), r.n) << r.fs;
}

// The designed sections against their analog prototypes across the audible band, for the
// bands and internal rates the channel meets, including the badly conditioned corners (the
// lowest, broadest bells at the highest rates, and bells above the host Nyquist frequency).
TEST(Design, SweepAgainstPrototype) {
    const struct {
        Band b;
        double fs, tolDb;
    } rows[] = {
        {{40.0, 1.0 / 3.0, 12.0, BELL}, 96000.0, 0.001},
        {{40.0, 1.0 / 3.0, -20.0, BELL}, 192000.0, 0.001},
        {{20.0, 0.1825, 20.0, BELL}, 192000.0, 0.001},
        {{20.0, 4.3185, 20.0, BELL}, 192000.0, 0.001},
        {{20.0, 0.8877, 1.0, BELL}, 96000.0, 0.001},
        {{122.66, 0.8877, 12.0, BELL}, 88200.0, 0.001},
        {{1000.0, 4.3185, 20.0, BELL}, 88200.0, 0.002},
        {{1000.0, 0.1825, -6.0, BELL}, 96000.0, 0.006},
        {{4000.0, 1.0 / 3.0, -12.0, BELL}, 96000.0, 0.015},
        {{12000.0, 1.0 / 3.0, 12.0, BELL}, 88200.0, 0.02},
        {{25000.0, 4.3185, 12.0, BELL}, 96000.0, 0.01},
        {{7000.0, 2.2935, 20.0, BELL}, 40000.0, 0.3},  // 20 kHz host rate: near its Nyquist
        {{20000.0, 1.0, 12.0, HIGH_SHELF}, 88200.0, 0.015},
        {{20000.0, 1.0, -20.0, HIGH_SHELF}, 96000.0, 0.015},
        {{20000.0, 1.0, 6.0, HIGH_SHELF}, 192000.0, 0.001},
        {{20000.0, 1.0, 12.0, HIGH_SHELF}, 44100.0, 0.06},  // fit band ends at 0.45·fs here
        {{20000.0, 1.0, 6.0, HIGH_SHELF}, 40000.0, 0.035},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.b.freq << " Hz Q " << r.b.q << " " << r.b.gain
                                        << " dB at " << r.fs);
        const double top = std::min(20000.0, 0.25 * r.fs);
        EXPECT_LT(worstDeviation(designed(r.b, r.fs), r.b, r.fs, 20.0, top), r.tolDb);
    }
}

// Measured the way a listener would: a sine through the running section.
TEST(Design, SineThroughSectionMatchesPrototype) {
    const double fs = 88200.0;
    const Band b{391.01, 0.8877, 12.0, BELL};
    for (double f : {63.0, 210.0, 391.0, 1050.0, 6300.0}) {
        Biquad q = designed(b, fs);
        const int settle = 40000, n = 88200;  // one second: whole cycles for the meter
        std::vector<double> y(n);
        for (int i = 0; i < settle + n; ++i) {
            const double x = std::sin(2.0 * oeqtest::PI * f * i / fs);
            const double v = q.b0 * x + q.b1 * q.x1 + q.b2 * q.x2 - q.a1 * q.y1 - q.a2 * q.y2;
            q.x2 = q.x1, q.x1 = x, q.y2 = q.y1, q.y1 = v;
            if (i >= settle) y[i - settle] = v;
        }
        const double measured = oeqtest::db(oeqtest::toneAmplitude(y.data(), n, f / fs));
        EXPECT_NEAR(measured, prototypeDb(b, f), 0.01) << f;
    }
}

// The designer against the plain design, in every variant: the same poles exactly (for a
// boost: a cut's come from the fitted numerator), and a response within 1e-4 dB up to
// 0.49·fs. Not the same numerator coefficients: the plain
// least-squares fit of a low bell is so ill-conditioned that moving its own fit grid by one
// ulp moves them by as much (up to ~1e-5) — and may even switch it to the three-point
// match — while the response stays put.
TEST(Design, DesignerMatchesLiteralTwin) {
    const Band edges[] = {
        {20.0, 4.3185, 20.0, BELL},     {20.0, 0.1825, -20.0, BELL},   {40.0, 1.0 / 3.0, 1e-9, BELL},
        {160.0, 1.0 / 3.0, -0.02, BELL}, {1000.0, 0.8877, 0.0, BELL},  {25000.0, 4.3185, 12.0, BELL},
        {25000.0, 0.1825, -6.0, BELL},  {4000.0, 1.0 / 3.0, 20.0, BELL}, {20000.0, 1.0, 1e-4, HIGH_SHELF},
        {20000.0, 1.0, -1.0001e-4, HIGH_SHELF}, {20000.0, 1.0, 20.0, HIGH_SHELF}, {20000.0, 1.0, -0.3, HIGH_SHELF},
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> lnF(std::log(20.0), std::log(25000.0)), lnQ(std::log(0.18), std::log(4.4)),
        gain(-20.0, 20.0);
    std::vector<Band> rows(std::begin(edges), std::end(edges));
    for (int i = 0; i < 150; ++i) rows.push_back({std::exp(lnF(rng)), std::exp(lnQ(rng)), gain(rng), BELL});
    for (int i = 0; i < 30; ++i) rows.push_back({20000.0, 1.0, gain(rng), HIGH_SHELF});

    for (oeq::Isa isa : oeqtest::variants()) {
        oeqtest::IsaScope forced(isa);
        for (double fs : {40000.0, 44100.0, 80000.0, 88200.0, 96000.0, 159998.0, 192000.0}) {
            oeq::Designer d;
            d.prepare(fs);
            for (const Band& b : rows) {
                SCOPED_TRACE(testing::Message() << oeqtest::nameOf(isa) << ": " << b.freq << " Hz Q " << b.q << " "
                                                << b.gain << " dB at " << fs);
                Biquad fast, plain;
                d.design(fast, b);
                oeqtest::referenceDesign(plain, b, fs);
                if (b.type == BELL && b.gain >= 0.0) {
                    EXPECT_EQ(fast.a1, plain.a1);
                    EXPECT_EQ(fast.a2, plain.a2);
                }
                double worst = 0.0;
                for (double f = 20.0; f < 0.49 * fs; f *= 1.02)
                    worst = std::max(worst, std::fabs(sectionDb(fast, f, fs) - sectionDb(plain, f, fs)));
                EXPECT_LT(worst, 1e-4);
            }
        }
    }
}

}  // namespace
