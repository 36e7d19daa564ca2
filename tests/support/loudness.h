// COMPARE's tests: stereo pink noise, and what a listener would measure of the plug-in's
// output, apart from the plug-in's own meters: libebur128's short-term loudness of a stretch,
// and the largest step between two samples.
#pragma once

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "tests/dsp/pink_noise.h"

namespace oeqtest {

// Two channels of pink noise, each its own, repeating after `length` samples.
struct StereoPink {
    StereoPink(int length, double rate, double rms) : l(pinkNoise(length, rate, rms, 21)), r(pinkNoise(length, rate, rms, 22)) {}
    float at(int channel, size_t i) const { return (channel == 0 ? l : r)[i % l.size()]; }
    std::vector<float> l, r;
};

// The short-term loudness in LUFS of the 3 s that end at frame `end` of the pair, measured from
// `begin` on (the weighting filter settles over what comes before the window).
inline double shortTermLufs(const std::vector<float>& l, const std::vector<float>& r, size_t begin, size_t end,
                            double rate) {
    ebur128_state* st = ebur128_init(2, static_cast<unsigned long>(rate), EBUR128_MODE_S);
    std::vector<float> frames(2 * (end - begin));
    for (size_t i = begin; i < end; ++i) {
        frames[2 * (i - begin)] = l[i];
        frames[2 * (i - begin) + 1] = r[i];
    }
    ebur128_add_frames_float(st, frames.data(), end - begin);
    double lufs = NAN;
    ebur128_loudness_shortterm(st, &lufs);
    ebur128_destroy(&st);
    return lufs;
}

// The largest step from one sample to the next within [begin, end) of either channel.
inline float largestStep(const std::vector<float>& l, const std::vector<float>& r, size_t begin, size_t end) {
    float step = 0.0f;
    for (size_t i = std::max<size_t>(begin, 1); i < end; ++i)
        step = std::max({step, std::fabs(l[i] - l[i - 1]), std::fabs(r[i] - r[i - 1])});
    return step;
}

}  // namespace oeqtest
