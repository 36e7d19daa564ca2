// Pins the sound: scripted automation over noise, rendered at three rates in both
// precisions, mono and stereo, with blocks past the announced maximum, hashed bit for
// bit. Moving or restructuring the processing code must leave every hash as it is; a
// change of sound must come with new hashes and a reason.
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/simd.h"
#include "host/audio.h"
#include "host/events.h"
#include "host/host.h"
#include "host/process.h"
#include "tests/dsp/dsp_test_util.h"
#include "tests/plugin/internal.h"

namespace {

using oeqhost::AudioBuffer;

uint64_t fnv(uint64_t h, const void* data, size_t size) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    return h;
}

// Block lengths cycle through odd sizes, some of them past the announced maximum.
const std::vector<uint32_t> BLOCKS = {256, 1, 100, 257, 64, 1000, 31};

uint64_t render(double rate, bool doubles, uint32_t channels, uint32_t announced = 256,
                const std::vector<uint32_t>& blocks = BLOCKS) {
        oeqhost::Host host;
        LocalInstance fresh(host.clap());
        EXPECT_TRUE(fresh.plugin->activate(fresh.plugin, rate, 1, announced));
        EXPECT_TRUE(fresh.plugin->start_processing(fresh.plugin));
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> d(-0.3f, 0.3f);
        uint64_t h = 0xcbf29ce484222325ull;
        uint32_t frame = 0;
        for (int b = 0; b < 220; ++b) {
            const uint32_t n = blocks[b % blocks.size()];
            AudioBuffer in(channels, n, doubles), out(channels, n, doubles);
            for (uint32_t c = 0; c < channels; ++c)
                for (uint32_t i = 0; i < n; ++i) {
                    // Noise, with a stretch of silence long enough to idle at 44.1 and 48 kHz
                    // and a wake-up after it.
                    const float x = frame + i > 30000 && frame + i < 140000 ? 0.0f : d(rng);
                    if (doubles)
                        in.f64(c)[i] = x;
                    else
                        in.f32(c)[i] = x;
                }
            oeqhost::InputEvents ev;
            // The script: every band moves, the switches flip, the output glides.
            if (b % 9 == 0) ev.paramValue(static_cast<clap_id>((b / 9) % 16), (b % 5) - 2.0 + 0.37 * b / 9);
            if (b % 13 == 0) ev.paramValue(12, (b / 13) % 4);
            if (b == 40) ev.paramValue(13, 0.0);
            if (b == 55) ev.paramValue(13, 1.0);
            if (b % 17 == 0) ev.paramValue(15, -6.0 + (b % 3) * 5.5);
            if (b % 11 == 0) ev.paramValue(7, 10.0 * ((b / 11) % 2));
            oeqhost::process(fresh.plugin, &in, &out, n, &ev, nullptr);
            for (uint32_t c = 0; c < channels; ++c)
                h = doubles ? fnv(h, out.f64(c), n * sizeof(double)) : fnv(h, out.f32(c), n * sizeof(float));
            frame += n;
        }
        return h;
}

// The fast kernels differ from each other in the last bits, so each has its own hashes.
TEST(Pin, RenderedOutputIsBitForBitAsBefore) {
    struct Row {
        oeq::Isa isa;
        double rate;
        bool doubles;
        uint32_t channels;
        uint64_t hash;
    };
    const Row rows[] = {
        {oeq::Isa::Sse2, 44100, false, 2, 0xf2eb68cdd43bf5ddull}, {oeq::Isa::Sse2, 44100, true, 1, 0xb556d248e09fd424ull},
        {oeq::Isa::Sse2, 48000, false, 1, 0xd596ce70277f5e1cull}, {oeq::Isa::Sse2, 48000, true, 2, 0x20db9a1489d6b886ull},
        {oeq::Isa::Sse2, 96000, false, 2, 0x20e4b0c83d4fc6d5ull}, {oeq::Isa::Sse2, 96000, true, 1, 0xc19de4f9f963bf7eull},
        {oeq::Isa::Avx2, 44100, false, 2, 0x5639f98049248d7cull}, {oeq::Isa::Avx2, 44100, true, 1, 0xf75c1dc5ad12bfb8ull},
        {oeq::Isa::Avx2, 48000, false, 1, 0xfbb286822bebd231ull}, {oeq::Isa::Avx2, 48000, true, 2, 0x474ff8c077c05f2bull},
        {oeq::Isa::Avx2, 96000, false, 2, 0xf31fd8775ac208cdull}, {oeq::Isa::Avx2, 96000, true, 1, 0x3bbea494c4dfe557ull},
    };
    for (const Row& r : rows) {
        if (!oeq::isaSupported(r.isa)) continue;
        oeqtest::IsaScope scope(r.isa);
        const uint64_t h = render(r.rate, r.doubles, r.channels);
        EXPECT_EQ(h, r.hash) << (r.isa == oeq::Isa::Avx2 ? "AVX2, " : "SSE2, ") << r.rate << " Hz, " << (r.doubles ? "double" : "float") << ", " << r.channels
                             << " channel(s): 0x" << std::hex << h;
    }
}

// A block longer than the work buffers is worked in chunks that fit them, and must sound as
// if it had fit: the same script through blocks of up to 13 000 frames, with the work buffers
// sized for them and with the shortest buffers the core makes.
TEST(Pin, LongBlocksSoundAsIfTheyFit) {
    const std::vector<uint32_t> longBlocks = {9000, 13, 4097, 13000, 4096, 5};
    for (const double rate : {44100.0, 96000.0})
        for (const uint32_t channels : {1u, 2u}) {
            const uint64_t whole = render(rate, false, channels, 13000, longBlocks);
            EXPECT_EQ(render(rate, false, channels, 1, longBlocks), whole) << rate << " Hz, " << channels << " channel(s)";
        }
}

}  // namespace
