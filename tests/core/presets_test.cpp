// Every factory preset does what its one-line description says, read off the response the
// editor draws for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/presets.h"
#include "dsp/response.h"

namespace {

// Over [f0, f1] Hz the set's response stays within [lo, hi] dB.
struct Claim {
    // key names a factory preset; set is passed to settingFromValues to pick which of its two
    // settings is read.
    const char* key;
    int set;
    double f0, f1, lo, hi;
    // Printed with any failure so the broken claim reads as the description it contradicts.
    const char* says;
};

// Each preset has one row for its effect and others that bound where it must stay flat. A row with
// lo and hi both 0 demands no change at all, up to the test's slack.
const Claim CLAIMS[] = {
    {"stereo/gentle-air", 0, 10000, 20000, 0.25, 2.0, "a soft lift of the top octave"},
    {"stereo/gentle-air", 0, 20, 3000, -0.05, 0.05, "only the top"},
    {"stereo/low-end-tighten", 0, 30, 200, -2.5, -0.8, "less boom in the low bass and the low mids"},
    {"stereo/low-end-tighten", 0, 1500, 20000, -0.1, 0.0, "nothing above"},
    {"stereo/mud-cut", 0, 250, 360, -2.5, -1.5, "a dip around 300 Hz"},
    {"stereo/mud-cut", 0, 150, 600, -2.5, -0.5, "broad"},
    {"stereo/mud-cut", 0, 20, 60, -0.2, 0.0, "around 300 Hz only"},
    {"stereo/mud-cut", 0, 3000, 20000, -0.1, 0.0, "around 300 Hz only"},
    {"stereo/presence-lift", 0, 3000, 4000, 1.2, 2.0, "a lift around 3.5 kHz"},
    {"stereo/presence-lift", 0, 2000, 6000, 0.5, 2.0, "wide"},
    {"stereo/presence-lift", 0, 20, 300, 0.0, 0.1, "voices forward, not the lows"},
    {"stereo/loudness-smile", 0, 40, 100, 1.0, 2.0, "lows up"},
    {"stereo/loudness-smile", 0, 15000, 20000, 0.4, 2.0, "highs up"},
    {"stereo/loudness-smile", 0, 700, 1500, -1.5, -0.5, "the middle a touch down"},
    {"ms/mono-the-lows", 1, 30, 80, -30.0, -6.0, "the side cut in the deep bass"},
    {"ms/mono-the-lows", 1, 300, 20000, -1.0, 1.0, "the side left alone from 300 Hz up"},
    {"ms/mono-the-lows", 0, 20, 20000, 0.0, 0.0, "the mid untouched"},
    {"ms/wide-air", 1, 8000, 20000, 1.0, 3.0, "air lifted in the side"},
    {"ms/wide-air", 1, 20, 500, 0.0, 0.05, "only the air"},
    {"ms/wide-air", 0, 20, 20000, 0.0, 0.0, "not in the centre"},
    {"ms/centre-focus", 0, 1700, 2400, 1.2, 2.0, "presence up in the mid"},
    {"ms/centre-focus", 1, 1700, 2400, -1.2, -0.7, "a little down in the side"},
    {"ms/centre-mud-cut", 0, 250, 360, -2.5, -1.5, "the 300 Hz dip in the mid"},
    {"ms/centre-mud-cut", 1, 20, 20000, 0.0, 0.0, "the mid only"},
    {"lr/gentle-air", 0, 10000, 20000, 0.25, 2.0, "a soft lift of the top octave"},
    {"lr/gentle-air", 1, 10000, 20000, 0.25, 2.0, "on both channels"},
    {"lr/mud-cut", 0, 250, 360, -2.5, -1.5, "a dip around 300 Hz"},
    {"lr/mud-cut", 1, 250, 360, -2.5, -1.5, "on both channels"},
    {"lr/balance-the-lows", 0, 30, 120, -2.0, -1.0, "low bass a little down on the left"},
    {"lr/balance-the-lows", 0, 2000, 20000, -0.05, 0.0, "only the low bass"},
    {"lr/balance-the-lows", 1, 20, 20000, 0.0, 0.0, "the left only"},
};

TEST(FactoryPresets, DoWhatTheirDescriptionsSay) {
    std::vector<double> hz;
    // The grid has 48 points per octave from 20 Hz. The 1.0001 factor keeps a point that rounding
    // puts just above 20000 from being dropped.
    for (double f = 20; f <= 20000 * 1.0001; f *= std::pow(2.0, 1.0 / 48)) hz.push_back(f);
    for (const Claim& c : CLAIMS) {
        // A key matching no preset fails here and stops the test rather than checking a null
        // preset.
        const oeq::FactoryPreset* p = oeq::factoryPreset(c.key);
        ASSERT_NE(p, nullptr) << c.key;
        double values[oeq::MAX_PARAMS];
        // values has room for MAX_PARAMS. A false return means the preset's values could not be
        // produced.
        ASSERT_TRUE(oeq::factoryPresetValues(*p, values)) << c.key;
        std::vector<double> in;
        for (double f : hz)
            if (f >= c.f0 * 0.9999 && f <= c.f1 * 1.0001) in.push_back(f);
        std::vector<double> db(in.size());
        // The dB response of the chosen setting at each grid point in the span, as the editor
        // would draw it.
        oeq::responseAt(oeq::settingFromValues(values, c.set), in.data(), static_cast<int>(in.size()), db.data());
        const auto [lo, hi] = std::minmax_element(db.begin(), db.end());
        // 0.005 dB of slack: "untouched" is flat to the ear, not to the last bit.
        EXPECT_GE(*lo, c.lo - 0.005) << c.key << " set " << c.set << ", " << c.says << ": " << *lo << " dB at "
                                     << in[static_cast<size_t>(lo - db.begin())] << " Hz";
        // The message names the grid frequency of the offending extreme, found by the iterator's
        // distance from the start of db.
        EXPECT_LE(*hi, c.hi + 0.005) << c.key << " set " << c.set << ", " << c.says << ": " << *hi << " dB at "
                                     << in[static_cast<size_t>(hi - db.begin())] << " Hz";
    }
    // Every preset has claims.
    for (int i = 0; i < oeq::FACTORY_PRESET_COUNT; ++i) {
        // The claims table must cover FACTORY_PRESETS in full: a preset added without any claim
        // fails here even if every listed claim passes.
        const std::string key = oeq::FACTORY_PRESETS[i].key;
        EXPECT_TRUE(std::any_of(std::begin(CLAIMS), std::end(CLAIMS), [&](const Claim& c) { return key == c.key; })) << key;
    }
}

}  // namespace
