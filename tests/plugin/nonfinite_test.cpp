// Bad samples from upstream: whatever the host hands in, the output stays finite, the
// other channel does not notice, and once the bad samples have passed the output is what
// a clean signal with silence in their place gives.
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "fixture.h"

namespace {

using oeqhost::AudioBuffer;

constexpr uint32_t BLOCK = 256;
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

struct Row {
    const char* name;
    double value;          // what the bad samples hold
    uint32_t first, count; // where they are
    int channel;           // 0, 1, or -1 for both
    bool doubles;          // 64-bit buffers
    bool finite;           // a finite value that the filters take as it is
};

const Row ROWS[] = {
    {"NaN", NAN_, 1000, 1, 0, false, false},
    {"+inf", INF, 1000, 1, -1, false, false},
    {"-inf", -INF, 2047, 1, 1, false, false},
    {"burst of NaN", NAN_, 3000, 700, -1, false, false},
    {"NaN in one channel only", NAN_, 500, 40, 1, false, false},
    {"NaN in a double buffer", NAN_, 1000, 3, 0, true, false},
    {"1e300 in a double buffer", 1e300, 1000, 2, -1, true, false},
    {"-1e300 in a double buffer", -1e300, 5000, 1, 1, true, false},
    {"largest finite floats", FLT_MAX, 1000, 3, 0, false, true},
    {"largest negative floats", -FLT_MAX, 1000, 1, -1, true, true},
};

class NonFinite : public PluginTest {
protected:
    // Renders the two channels (stereo, or the left alone into a mono instance) with
    // Mid 2 at +3 and the low band at -2 at the given rate; returns the output per channel.
    std::vector<std::vector<double>> render(const std::vector<std::vector<double>>& x, bool doubles, double rate,
                                            bool eqOn, double outputDb) {
        oeqhost::Instance fresh(module(), host);
        EXPECT_TRUE(fresh.activate(rate, 1, BLOCK));
        EXPECT_TRUE(fresh.startProcessing());
        const uint32_t ch = static_cast<uint32_t>(x.size());
        AudioBuffer in(ch, BLOCK, doubles), out(ch, BLOCK, doubles);
        oeqhost::InputEvents ev;
        ev.paramValue(5, 3.0);
        ev.paramValue(0, -2.0);
        ev.paramValue(13, eqOn ? 1.0 : 0.0);
        ev.paramValue(15, outputDb);
        const uint32_t frames = static_cast<uint32_t>(x[0].size());
        std::vector<std::vector<double>> y(ch, std::vector<double>(frames));
        for (uint32_t done = 0; done < frames; done += BLOCK) {
            for (uint32_t c = 0; c < ch; ++c)
                for (uint32_t i = 0; i < BLOCK; ++i) {
                    if (doubles)
                        in.f64(c)[i] = x[c][done + i];
                    else
                        in.f32(c)[i] = static_cast<float>(x[c][done + i]);
                }
            oeqhost::process(fresh.plugin(), &in, &out, BLOCK, done == 0 ? &ev : nullptr, nullptr);
            EXPECT_TRUE(out.guardsIntact());
            for (uint32_t c = 0; c < ch; ++c)
                for (uint32_t i = 0; i < BLOCK; ++i)
                    y[c][done + i] = doubles ? out.f64(c)[i] : out.f32(c)[i];
        }
        return y;
    }
};

// Half a second of noise, in whole blocks.
std::vector<std::vector<double>> noise(uint32_t channels, double rate) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-0.25f, 0.25f);
    const uint32_t frames = static_cast<uint32_t>(rate / 2) / BLOCK * BLOCK;
    std::vector<std::vector<double>> x(channels, std::vector<double>(frames));
    for (auto& c : x)
        for (double& v : c) v = d(rng);
    return x;
}

TEST_F(NonFinite, OutputStaysFiniteAndMatchesTheCleanRun) {
    for (double rate : {48000.0, 96000.0})
        for (bool eqOn : {true, false})
            for (uint32_t channels : {2u, 1u})
                for (const Row& r : ROWS) {
                    if (channels == 1 && r.channel == 1) continue;
                    SCOPED_TRACE(testing::Message() << r.name << " at " << rate << " Hz, " << channels
                                                    << " channel(s), EQ " << (eqOn ? "in" : "out"));
                    const auto clean = noise(channels, rate);
                    const uint32_t frames = static_cast<uint32_t>(clean[0].size());
                    auto bad = clean, zeroed = clean;
                    for (uint32_t c = 0; c < channels; ++c) {
                        if (r.channel >= 0 && static_cast<int>(c) != r.channel) continue;
                        for (uint32_t i = r.first; i < r.first + r.count; ++i) {
                            bad[c][i] = r.value;
                            zeroed[c][i] = 0.0;
                        }
                    }
                    // +24 dB on the way out: the largest floats overflow unless saturated.
                    const double level = r.finite ? 24.0 : 0.0;
                    const auto got = render(bad, r.doubles, rate, eqOn, level);
                    const auto want = render(zeroed, r.doubles, rate, eqOn, level);
                    for (uint32_t c = 0; c < channels; ++c) {
                        const bool hit = r.channel < 0 || static_cast<int>(c) == r.channel;
                        // Non-finite input is silence from the start: the two runs agree
                        // sample for sample. A huge finite sample does ring through the
                        // filters (the 40 Hz low band longest), so its trace must have died
                        // away to -120 dB of the signal a quarter of a second on.
                        const uint32_t from = hit && r.finite ? r.first + r.count + static_cast<uint32_t>(rate / 4) : 0;
                        const double tolerance = 1e-6 * std::pow(10.0, level / 20);
                        int bads = 0, diffs = 0;
                        for (uint32_t i = 0; i < frames; ++i) {
                            bads += !std::isfinite(got[c][i]);
                            if (i >= from) diffs += r.finite ? std::fabs(got[c][i] - want[c][i]) > tolerance : got[c][i] != want[c][i];
                        }
                        EXPECT_EQ(bads, 0) << "channel " << c;
                        EXPECT_EQ(diffs, 0) << "channel " << c << (hit ? "" : ", which had no bad samples");
                    }
                }
}

}  // namespace
