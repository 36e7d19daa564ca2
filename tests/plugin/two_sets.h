// What the tests of the two-set editions hold against the stereo plug-in: the plug-in ids, two
// settings that differ in every band, two-channel signals and how far apart two of them are.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "clap/clap.h"
#include "core/params.h"
#include "host/events.h"
#include "host/instance.h"
#include "plugin/clap_editions.h"

namespace oeqtest {

using Values = std::vector<std::pair<clap_id, double>>;
using Signal = std::vector<std::vector<float>>;  // two channels

inline const char* const STEREO = oeqclap::idOf(oeq::STEREO_EDITION);
inline const char* const MS = oeqclap::idOf(oeq::MS_EDITION);
inline const char* const LR = oeqclap::idOf(oeq::LR_EDITION);
constexpr uint32_t BLOCK = 512;

// Two settings that differ in every band, for one set (stereo ids); `second` moves them to the
// second set of a two-set edition.
inline const Values SETTING_A = {{0, 3}, {1, 2}, {2, -2}, {3, 7}, {4, 2}, {5, 4}, {6, 3}, {7, 6}, {8, -3}, {10, 8}, {11, 2.5}, {12, 1}};
inline const Values SETTING_B = {{0, -4}, {1, 0}, {2, 1.5}, {4, 6}, {5, -2.5}, {7, 3}, {8, 4}, {9, 9}, {11, -3}, {12, 3}};

inline Values second(const Values& v) {
    Values out;
    for (auto [id, value] : v) out.push_back({id + oeq::SET_STRIDE, value});
    return out;
}

inline Values both(const Values& a, const Values& b) {
    Values out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Independent noise on each channel, 10 dB below full scale.
inline Signal noise(uint32_t frames, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.3f, 0.3f);
    Signal s(2, std::vector<float>(frames));
    for (uint32_t i = 0; i < frames; ++i) s[0][i] = d(rng), s[1][i] = d(rng);
    return s;
}

// The largest difference between two signals, channel by channel.
inline double maxDiff(const Signal& a, const Signal& b) {
    double d = 0;
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < a[c].size(); ++i) d = std::fmax(d, std::fabs(double(a[c][i]) - b[c][i]));
    return d;
}

// One value as a host's flush outside processing sets it.
inline void flushValue(oeqhost::Instance& i, clap_id id, double v) {
    oeqhost::InputEvents in;
    oeqhost::OutputEvents out;
    in.paramValue(id, v);
    i.ext<clap_plugin_params_t>(CLAP_EXT_PARAMS)->flush(i.plugin(), in.list(), out.list());
}

}  // namespace oeqtest
