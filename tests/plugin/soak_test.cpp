// A long run of stereo audio under random automation of every parameter, with the input
// moving between loud, very quiet, denormal-small and silent passages. Twenty seconds by
// default; OEQ_SOAK_SECONDS=600 runs ten minutes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "host/audio.h"
#include "host/events.h"
#include "host/host.h"
#include "host/process.h"
#include "internal.h"

namespace {

constexpr double RATE = 44100;
constexpr uint32_t MAX_BLOCK = 1024;

// A sound bound on the output for any input and any setting, as a multiple of the input's
// peak so far (the filters remember earlier input, never more than its peak passed through
// the largest possible gain):
// - the gains: five bands of at most +20 dB (the widest range) in series and at most
//   +24 dB of output level, 10^((5 × 20 + 24) / 20) ≈ 1.6e6, the largest sine gain;
// - overshoot: what bounds the output of a filter for any input is the sum of the absolute
//   values of its impulse response, not its largest sine gain. For our bells and shelves
//   at ±20 dB that sum is at most 17.5 where the sine gain is 10 (measured over the whole
//   panel at internal rates from 16 to 192 kHz), 1.75 per band and 1.75^5 ≈ 16.4 for five;
//   the oversampler's interpolator sums to at most 2.8 and its decimator to 1.9, ≈ 5.3.
//   That is ≈ 87, and twice that for coefficients that glide under automation and the
//   high band's crossfade; 256 leaves room.
// The EQ in/out blend mixes the delayed input and the filtered signal with weights in 0…1
// and adds nothing. Anything beyond the bound is a filter running away.
const double OUTPUT_BOUND = std::pow(10.0, (5 * 20.0 + 24.0) / 20.0) * 256.0;

double soakSeconds() {
    const char* v = std::getenv("OEQ_SOAK_SECONDS");
    return v && *v ? std::strtod(v, nullptr) : 20.0;
}

bool subnormal(double v) { return std::fpclassify(v) == FP_SUBNORMAL; }

// The running state of a channel that a denormal would slow down: every section's
// coefficients and memory, the oversampler's rings and the dry delay. Returns the name of
// the first subnormal value found, or an empty text.
std::string subnormalIn(const oeq::Channel& c) {
    auto biquad = [](const oeq::Biquad& q) {
        const double v[] = {q.b0, q.b1, q.b2, q.a1, q.a2, q.x1, q.x2, q.y1, q.y2};
        for (double x : v)
            if (subnormal(x)) return true;
        return false;
    };
    for (int i = 0; i < 4; ++i)
        if (biquad(c.sec[i])) return "sec[" + std::to_string(i) + "]";
    for (int i = 0; i < 2; ++i)
        if (biquad(c.hi[i])) return "hi[" + std::to_string(i) + "]";
    for (int i = 0; i < 2 * oeq::Channel::RING; ++i) {
        if (subnormal(c.up[i])) return "up[" + std::to_string(i) + "]";
        if (subnormal(c.down[i])) return "down[" + std::to_string(i) + "]";
        if (subnormal(c.downOdd[i])) return "downOdd[" + std::to_string(i) + "]";
    }
    for (int i = 0; i < oeq::Channel::DRY; ++i)
        if (subnormal(c.dry[i])) return "dry[" + std::to_string(i) + "]";
    return {};
}

// What the input does for one passage.
enum class Passage { Loud, Quiet, Tiny, Silent };

TEST(Soak, RandomAutomation) {
    oeqhost::Host host;
    LocalInstance inst(host.clap());
    ASSERT_TRUE(inst.plugin->activate(inst.plugin, RATE, 1, MAX_BLOCK));
    ASSERT_TRUE(inst.plugin->start_processing(inst.plugin));

    std::mt19937_64 rng(20240611);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto whole = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    oeqhost::AudioBuffer in(2, MAX_BLOCK), out(2, MAX_BLOCK);
    const int64_t total = static_cast<int64_t>(soakSeconds() * RATE);
    int64_t done = 0;
    float inPeak = 0.0f;  // of all input so far
    int passages = 0;
    while (done < total) {
        // Loud noise anywhere from −60 to 0 dBFS; very quiet noise around the wake-up
        // threshold of 1e-6; noise of floats down in the denormal range; silence. The filter
        // memories need some seven seconds of silence to decay from full scale into the
        // double denormal range, and automation keeps processing from idling meanwhile, so
        // the run starts with such a passage and later silences are often as long.
        Passage kind = static_cast<Passage>(whole(0, 3));
        double level = 0.0, seconds = 0.0;
        switch (kind) {
            case Passage::Loud: level = std::pow(10.0, real(-3, 0)), seconds = real(0.2, 2.0); break;
            case Passage::Quiet: level = std::pow(10.0, real(-7, -5)), seconds = real(0.5, 3.0); break;
            case Passage::Tiny: level = std::pow(10.0, real(-44, -37)), seconds = real(0.5, 3.0); break;
            case Passage::Silent: seconds = whole(0, 1) ? real(0.5, 4.0) : real(8.0, 12.0); break;
        }
        if (passages == 0) kind = Passage::Loud, level = 1.0, seconds = 1.0;
        if (passages == 1) kind = Passage::Silent, level = 0.0, seconds = 10.0;
        // Without automation a long silence idles after two seconds; with it, it does not.
        const bool automate = passages == 1 || whole(0, 9) < 7;
        const int64_t end = std::min(total, done + static_cast<int64_t>(seconds * RATE));
        while (done < end) {
            const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(whole(1, MAX_BLOCK), end - done));
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < n; ++i) {
                    const float v = static_cast<float>(level * real(-1, 1));
                    in.f32(c)[i] = v;
                    inPeak = std::max(inPeak, std::fabs(v));
                }
            // Automation of any of the sixteen parameters every few blocks.
            oeqhost::InputEvents events;
            if (automate && whole(0, 3) == 0)
                for (int e = whole(1, 3); e > 0; --e) {
                    const int id = whole(0, oeq::PARAM_COUNT - 1);
                    events.paramValue(static_cast<clap_id>(id), real(oeq::PD[id].min, oeq::PD[id].max));
                }
            oeqhost::process(inst.plugin, &in, &out, n, &events, nullptr);

            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < n; ++i) {
                    const float v = out.f32(c)[i];
                    ASSERT_TRUE(std::isfinite(v)) << "sample " << done + i << " channel " << c;
                    ASSERT_LE(std::fabs(v), OUTPUT_BOUND * inPeak) << "sample " << done + i << " channel " << c;
                    ASSERT_FALSE(subnormal(v)) << "sample " << done + i << " channel " << c;
                }
            done += n;
        }
        ++passages;
        // Nothing denormal is left to decay in the channels.
        for (int c = 0; c < 2; ++c) {
            const std::string where = subnormalIn(inst.rec->core.channels[c]);
            ASSERT_TRUE(where.empty()) << "channel " << c << " " << where << " after passage " << passages << " ("
                                       << static_cast<int>(kind) << ") at sample " << done;
        }
    }
    inst.plugin->stop_processing(inst.plugin);
}

}  // namespace
