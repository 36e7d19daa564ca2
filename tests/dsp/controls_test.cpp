// The control laws against the hardware's published reference values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/controls.h"

namespace {

// Used to pin down how each law reads an unreadable knob value: gainDb treats it as full boost,
// while midFreq, midQ and pchip treat it as the top of their range.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// The knob values run from −5 to 5; dividing by 5 gives the law's −1…1 input. The tolerance of
// 5e-5 dB matches the table's four decimals.
TEST(ControlLaws, GainLawReferenceValues) {
    // knob plain value → dB at ±6 / ±12 / ±20; the law is odd, so +k mirrors −k.
    struct Row {
        double knob, db[3];
    };
    const Row rows[] = {
        {-5, {-6, -12, -20}},
        {-4, {-5.2020, -10.4040, -17.3400}},
        {-3, {-4.0711, -8.1422, -13.5704}},
        {-2, {-2.4844, -4.9689, -8.2815}},
        {-1, {-1.1680, -2.3360, -3.8933}},
        {0.5, {0.5860, 1.1720, 1.9533}},
        {2.5, {3.2934, 6.5868, 10.9780}},
        {-10.0 / 3.0, {-4.5, -9, -15}},  // on a node
        {5.0 / 3.0, {2, 4, 6.6666667}},
    };
    for (const Row& r : rows)
        for (int range = 0; range < 3; ++range) {
            SCOPED_TRACE(testing::Message() << "knob " << r.knob << " range " << range);
            // Worked case: knob −5 → −1 → full cut, so the result is −6, −12 or −20 dB depending
            // on the range.
            EXPECT_NEAR(oeq::gainDb(r.knob / 5.0, range), r.db[range], 5e-5);
            // Negating the input must negate the output exactly, which covers the mirrored
            // positive half without a second table.
            EXPECT_NEAR(oeq::gainDb(-r.knob / 5.0, range), -r.db[range], 5e-5);
        }
}

TEST(ControlLaws, GainLawEndsAndRangeIndex) {
    const double full[3] = {6, 12, 20};
    for (int range = -1; range <= 3; ++range) {
        // A range index outside 0…2 is expected to clamp to the nearest end: −1 reads as ±6 dB and
        // 3 as ±20 dB.
        const double f = full[range < 0 ? 0 : range > 2 ? 2 : range];
        EXPECT_EQ(oeq::gainDb(0.0, range), 0.0);
        EXPECT_EQ(oeq::gainDb(1.0, range), f);
        EXPECT_EQ(oeq::gainDb(-1.0, range), -f);
        // Inputs beyond ±1 saturate at the full gain of the range instead of extrapolating the
        // curve.
        EXPECT_EQ(oeq::gainDb(1.5, range), f);
        EXPECT_EQ(oeq::gainDb(-7.0, range), -f);
        EXPECT_EQ(oeq::gainDb(NaN, range), f);
    }
}

TEST(ControlLaws, MidFrequencyReferenceValues) {
    struct Row {
        double knob, hz[3];
    };
    const Row rows[] = {
        {0, {20, 60, 250}},
        {1, {26.192, 79.288, 327.397}},
        {3, {44.137, 135.965, 551.709}},
        {5, {122.660, 391.011, 1533.247}},
        {7, {267.533, 875.388, 3344.158}},
        {9, {939.146, 3204.881, 11739.323}},
        {10, {2000, 7000, 25000}},
    };
    for (const Row& r : rows)
        for (int band = 0; band < 3; ++band) {
            SCOPED_TRACE(testing::Message() << "knob " << r.knob << " band " << band);
            // Dividing by 10 maps knob 0…10 onto 0…1; the band index selects the 20–2000, 60–7000
            // or 250–25000 Hz span.
            EXPECT_NEAR(oeq::midFreq(band, r.knob / 10.0), r.hz[band], 5.01e-4);  // table rounded to 3 decimals
        }
    // Beyond the ends, and NaN, which reads as the top.
    EXPECT_EQ(oeq::midFreq(0, -0.2), 20.0);
    // 1.7 lies past the top and must land on the band's upper end.
    EXPECT_NEAR(oeq::midFreq(1, 1.7), 7000.0, 1e-9);
    EXPECT_NEAR(oeq::midFreq(2, NaN), 25000.0, 1e-9);
}

TEST(ControlLaws, BandwidthReferenceValues) {
    struct Row {
        double knob, q, oct;
    };
    const Row rows[] = {
        {0, 0.1825, 5.000}, {2, 0.3436, 3.375}, {5, 0.8877, 1.550}, {8, 2.2935, 0.624}, {10, 4.3185, 0.333},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.knob);
        // The octave width is derived from the returned Q, so both laws are checked together: knob
        // 10 gives Q 4.3185, which is 0.333 octave.
        const double q = oeq::midQ(r.knob / 10.0);
        EXPECT_NEAR(q, r.q, 5e-5);
        EXPECT_NEAR(oeq::octaves(q), r.oct, 5e-4);
    }
    EXPECT_EQ(oeq::midQ(1.3), oeq::midQ(1.0));
    EXPECT_EQ(oeq::midQ(-0.5), oeq::midQ(0.0));
    EXPECT_EQ(oeq::midQ(NaN), oeq::midQ(1.0));
}

// The slopes the interpolant uses at each node, recovered numerically: a wrong
// slope rule (plain three-point, no harmonic mean, no end clamp) changes them.
TEST(ControlLaws, PchipNodeSlopesAndNodes) {
    // The slopes mirror about the middle node, as the odd gain law requires.
    const double gainSlopes[7] = {0.5, 0.9375, 1.111111, 1.0, 1.111111, 0.9375, 0.5};
    const double freqSlopes[7] = {0.585006, 0.587224, 0.787073, 0.959368, 0.981396, 1.398774, 1.731942};
    struct Law {
        const double *x, *y, *slopes;
    };
    const Law laws[] = {{oeq::GX, oeq::GY, gainSlopes}, {oeq::FX, oeq::FU, freqSlopes}};
    // The step is small enough that the curvature error of a one-sided difference stays well
    // inside the 2e-6 tolerance.
    const double e = 1e-7;
    for (const Law& law : laws)
        for (int k = 0; k < 7; ++k) {
            SCOPED_TRACE(k);
            // The interpolant must hit every node to within rounding.
            EXPECT_NEAR(oeq::pchip(law.x, law.y, 7, law.x[k]), law.y[k], 1e-15);
            // One-sided differences inside the segments that touch the node.
            if (k < 6) {
                const double right = (oeq::pchip(law.x, law.y, 7, law.x[k] + e) - law.y[k]) / e;
                EXPECT_NEAR(right, law.slopes[k], 2e-6);
            }
            if (k > 0) {
                const double left = (law.y[k] - oeq::pchip(law.x, law.y, 7, law.x[k] - e)) / e;
                EXPECT_NEAR(left, law.slopes[k], 2e-6);
            }
        }
    // A NaN input reads as the last node (1.0), and an input below the first node clamps to 0.0.
    EXPECT_EQ(oeq::pchip(oeq::FX, oeq::FU, 7, NaN), 1.0);
    EXPECT_EQ(oeq::pchip(oeq::FX, oeq::FU, 7, -3.0), 0.0);
}

TEST(ControlLaws, SwitchIndices) {
    struct Row {
        double value;
        int low, range;
    };
    const Row rows[] = {
        {-1, 0, 0}, {0, 0, 0}, {0.49, 0, 0}, {0.5, 1, 1}, {1.4, 1, 1}, {1.5, 2, 2},
        {2.6, 3, 2}, {9, 3, 2}, {-0.5, 0, 0}, {NaN, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        // switchIndex rounds half up and clamps to 0…count: 0.49 → 0, 0.5 → 1, 2.6 → 3, and NaN or
        // negatives → 0. rangeIndex follows the same rule but stops at 2.
        EXPECT_EQ(oeq::switchIndex(r.value, 3), r.low);
        EXPECT_EQ(oeq::rangeIndex(r.value), r.range);
    }
    // Out-of-range positions clamp to the end values: −1 → 40 Hz and 7 → 160 Hz; for the high
    // band, 7 clamps to 4000 Hz.
    EXPECT_EQ(oeq::lowFreq(-1), 40.0);
    EXPECT_EQ(oeq::lowFreq(7), 160.0);
    EXPECT_EQ(oeq::highFreq(2), 8000.0);
    EXPECT_EQ(oeq::highFreq(7), 4000.0);
}

}  // namespace
