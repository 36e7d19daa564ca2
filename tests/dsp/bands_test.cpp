/*
 * Checks that oeq::bands turns a Setting's knobs and switches into five bands of frequency, Q,
 * gain and filter type. It checks the default Setting first, then a table of single edits. In the
 * table each row edits a fresh default Setting through its lambda and compares only the band it
 * names. In the rows, gain[k] drives band k, while q[k] and freq[k] drive band k + 1, the three
 * mids.
 */
#include "dsp/bands.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using oeq::Band;
using oeq::BELL;
using oeq::HIGH_SHELF;
using oeq::Setting;

// Q and gain are allowed half a unit in the fourth decimal, as in references such as 0.8877. The
// filter type must match exactly.
void expectBand(const Band& got, const Band& want) {
    EXPECT_NEAR(got.freq, want.freq, 0.005);  // references are given to 0.01 Hz
    EXPECT_NEAR(got.q, want.q, 5e-5);
    EXPECT_NEAR(got.gain, want.gain, 5e-5);
    EXPECT_EQ(got.type, want.type);
}

TEST(Bands, DefaultSetting) {
    // By default band 0 is a low bell, bands 1 to 3 are mid bells and band 4 is a high shelf at 20
    // kHz, all at 0 dB.
    const Band want[5] = {{40.0, 1.0 / 3.0, 0.0, BELL},
                          {122.66, 0.8877, 0.0, BELL},
                          {391.01, 0.8877, 0.0, BELL},
                          {1533.25, 0.8877, 0.0, BELL},
                          {20000.0, 1.0, 0.0, HIGH_SHELF}};
    Band got[5];
    oeq::bands(Setting{}, got);
    for (int b = 0; b < 5; ++b) {
        SCOPED_TRACE(b);
        expectBand(got[b], want[b]);
    }
}

// Out-of-range selectors clamp: high 7 acts as 3, low 9 as 3 and low -1 as 0. High -1 is the
// shelf, not a clamp. Range sets the gain span, so a full knob gives 6 dB at range 0, 12 dB by
// default and 20 dB at range 2.
TEST(Bands, SwitchesKnobsAndClamps) {
    struct Row {
        const char* what;
        std::function<void(Setting&)> set;
        int band;
        Band want;
    };
    const double third = 1.0 / 3.0;
    // Worked rows: gain[4] = -1 at the default range gives -12 dB. gain[3] = 1/3 gives +4 dB, a
    // third of 12. Turning the EQ off still yields band 2 at +12 dB, so the on switch does not
    // reach the bands.
    const Row rows[] = {
        {"high 1", [](Setting& s) { s.high = 1; }, 4, {12000, third, 0, BELL}},
        {"high 2", [](Setting& s) { s.high = 2; }, 4, {8000, third, 0, BELL}},
        {"high 7 is 3", [](Setting& s) { s.high = 7; }, 4, {4000, third, 0, BELL}},
        {"high -1 is shelf", [](Setting& s) { s.high = -1; }, 4, {20000, 1, 0, HIGH_SHELF}},
        {"low -1 is 0", [](Setting& s) { s.low = -1; }, 0, {40, third, 0, BELL}},
        {"low 2", [](Setting& s) { s.low = 2; }, 0, {100, third, 0, BELL}},
        {"low 9 is 3", [](Setting& s) { s.low = 9; }, 0, {160, third, 0, BELL}},
        {"low cut at ±6", [](Setting& s) { s.gain[0] = -1; s.range = 0; }, 0, {40, third, -6, BELL}},
        {"shelf boost at ±20", [](Setting& s) { s.gain[4] = 1; s.range = 2; }, 4,
         {20000, 1, 20, HIGH_SHELF}},
        {"bell keeps gain", [](Setting& s) { s.high = 3; s.gain[4] = -1; }, 4, {4000, third, -12, BELL}},
        {"Mid 1 narrowest at top", [](Setting& s) { s.q[0] = 1; s.freq[0] = 1; }, 1,
         {2000, 4.3185, 0, BELL}},
        {"Mid 2 broadest at bottom", [](Setting& s) { s.q[1] = 0; s.freq[1] = 0; }, 2,
         {60, 0.1825, 0, BELL}},
        {"Mid 3 knob 9, +4 dB", [](Setting& s) { s.freq[2] = 0.9; s.gain[3] = 1.0 / 3.0; }, 3,
         {11739.32, 0.8877, 4, BELL}},
        {"EQ out leaves bands alone", [](Setting& s) { s.on = false; s.gain[2] = 1; }, 2,
         {391.01, 0.8877, 12, BELL}},
    };
    // Every row starts from a default Setting, so no edit carries into the next row.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Setting s;
        r.set(s);
        Band got[5];
        oeq::bands(s, got);
        expectBand(got[r.band], r.want);
    }
}

}  // namespace
