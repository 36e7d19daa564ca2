// What a two-set edition leaves in the analyser's ring for the editor, and from which pair on
// it is what the editor asked for: MATCH must learn the input's halves and nothing of the
// output's that were on their way when it asked.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/audio.h"
#include "host/host.h"
#include "host/process.h"
#include "internal.h"

namespace {

TEST(Feed, InputHalvesOnceTheRequestIsServed) {
    using Half = float (*)(float, float);
    struct Row {
        const char* id;
        Half first, second;
    };
    const Row rows[] = {
        {"net.velmora.ostrel-eq.ms", [](float l, float r) { return 0.5f * (l + r); },
         [](float l, float r) { return 0.5f * (l - r); }},
        {"net.velmora.ostrel-eq.lr", [](float l, float) { return l; }, [](float, float r) { return r; }},
    };
    constexpr uint32_t N = 64;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        oeqhost::Host host;
        LocalInstance inst(host.clap(), row.id);
        ASSERT_TRUE(inst.plugin->activate(inst.plugin, 48000, 1, N));
        ASSERT_TRUE(inst.plugin->start_processing(inst.plugin));
        oeq::Processor& core = inst.rec->core;
        core.feedAnalyser.store(true);
        // A boost in each set, so that the output's halves are not the input's.
        core.values[core.edition.idOf(oeq::P_LOW_GAIN, 0)].store(5.0);
        core.values[core.edition.idOf(oeq::P_HIGH_GAIN, 1)].store(5.0);
        core.changed.store(true);

        std::mt19937 rng(5);
        std::uniform_real_distribution<float> u(-0.3f, 0.3f);
        oeqhost::AudioBuffer in(2, N), out(2, N);
        // One block of fresh noise; the pairs the ring holds after it.
        auto block = [&] {
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < N; ++i) in.f32(c)[i] = u(rng);
            oeqhost::process(inst.plugin, &in, &out, N, nullptr, nullptr);
        };
        auto pairs = [&] {
            std::vector<float> a(4 * N), b(4 * N);
            a.resize(core.feed->read(a.data(), b.data(), a.size()));
            b.resize(a.size());
            return std::make_pair(a, b);
        };
        auto halvesOf = [&](const oeqhost::AudioBuffer& x) {
            std::vector<float> a(N), b(N);
            for (uint32_t i = 0; i < N; ++i) {
                a[i] = row.first(x.f32(0)[i], x.f32(1)[i]);
                b[i] = row.second(x.f32(0)[i], x.f32(1)[i]);
            }
            return std::make_pair(a, b);
        };

        block();
        EXPECT_EQ(pairs(), halvesOf(out)) << "the output's halves unless asked";
        const uint32_t asked = core.askFeed(true);
        EXPECT_FALSE(core.feedServes(asked));
        block();
        block();
        ASSERT_TRUE(core.feedServes(asked));
        // The editor drops what the ring held when it saw the answer; every block after that
        // leaves the input's halves.
        core.feed->clear();
        block();
        EXPECT_EQ(pairs(), halvesOf(in));
        const auto before = halvesOf(in);
        EXPECT_NE(before, halvesOf(out));

        // Asked back, the output's again, from the block that serves it.
        const uint32_t back = core.askFeed(false);
        block();
        EXPECT_TRUE(core.feedServes(back));
        EXPECT_EQ(pairs(), halvesOf(out));
        inst.plugin->stop_processing(inst.plugin);
    }
}

}  // namespace
