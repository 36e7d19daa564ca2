// COMPARE's meter reads the library's loudness 100 ms at a time and makes the short-term
// loudness of thirty of them; the library's own short-term reading of the same signal is its
// literal twin.
#include <gtest/gtest.h>

#include <ebur128.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/loudness.h"

namespace {

double libraryShortTerm(const std::vector<float>& l, const std::vector<float>& r, size_t end, unsigned long rate) {
    ebur128_state* st = ebur128_init(2, rate, EBUR128_MODE_S);
    std::vector<float> frames(2 * end);
    for (size_t i = 0; i < end; ++i) frames[2 * i] = l[i], frames[2 * i + 1] = r[i];
    ebur128_add_frames_float(st, frames.data(), end);
    double lufs = NAN;
    ebur128_loudness_shortterm(st, &lufs);
    ebur128_destroy(&st);
    return lufs;
}

// Noise whose level steps every half second, fed in pieces of every length a host might
// pass: after every piece that ends a tile, from thirty tiles on, the meter reads what the
// library reads over the same 3 s; before, it says it cannot tell.
TEST(LoudnessMeter, ReadsTheLibrarysShortTermLoudness) {
    for (unsigned long rate : {22050ul, 44100ul, 48000ul, 96000ul}) {
        SCOPED_TRACE(rate);
        std::mt19937 rng(rate);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        const size_t n = 5 * rate;
        std::vector<float> l(n), r(n);
        for (size_t i = 0; i < n; ++i) {
            const float level = 0.05f * (1 + (i / (rate / 2)) % 4);
            l[i] = level * u(rng);
            r[i] = 0.5f * l[i] + level * u(rng);
        }
        oeq::LoudnessMeter meter;
        ASSERT_TRUE(meter.prepare(static_cast<double>(rate)));
        const uint32_t tile = static_cast<uint32_t>(rate / 10);
        size_t fed = 0, tiles = 0;
        for (uint32_t piece = 1; fed < n; piece = piece * 7 % 1201 + 1) {
            const uint32_t k = static_cast<uint32_t>(std::min<size_t>(piece, n - fed));
            const bool ended = meter.add(&l[fed], &r[fed], k);
            EXPECT_EQ(ended, (fed + k) / tile > fed / tile) << fed;
            fed += k;
            if (!ended) continue;
            if (++tiles < oeq::LoudnessMeter::TILES) {
                EXPECT_TRUE(std::isnan(meter.shortTerm())) << fed;
            } else if (tiles % 7 == 0) {
                // The library's window ends at the tile's end, which lies within the piece.
                const size_t end = fed / tile * tile;
                ASSERT_NEAR(meter.shortTerm(), libraryShortTerm(l, r, end, rate), 1e-9) << fed;
            }
        }
        meter.restart();
        EXPECT_TRUE(std::isnan(meter.shortTerm())) << "nothing since the restart";
    }
    // A rate the library refuses: a meter that measures nothing, and says so.
    oeq::LoudnessMeter none;
    EXPECT_FALSE(none.prepare(0.0));
    const float x[4] = {0.5f, -0.5f, 0.5f, -0.5f};
    EXPECT_FALSE(none.add(x, x, 4));
    EXPECT_TRUE(std::isnan(none.shortTerm()));
}

}  // namespace
