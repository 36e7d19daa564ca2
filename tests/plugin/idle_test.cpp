// Idling after two seconds of silence, and waking up, seen from inside the record.
#include <gtest/gtest.h>

#include "host/audio.h"
#include "host/host.h"
#include "host/process.h"
#include "internal.h"

namespace {

TEST(Idle, AfterTwoSecondsOfSilenceAndBackOnInput) {
    oeqhost::Host host;
    LocalInstance inst(host.clap());
    ASSERT_TRUE(inst.plugin->activate(inst.plugin, 48000, 1, 512));
    ASSERT_TRUE(inst.plugin->start_processing(inst.plugin));
    oeqhost::AudioBuffer in(2, 512), out(2, 512);
    // 188 × 512 = 96256 is the first count of at least two seconds at 48 kHz.
    for (int block = 1; block <= 188; ++block) {
        oeqhost::process(inst.plugin, &in, &out, 512, nullptr, nullptr);
        ASSERT_EQ(inst.rec->core.idle.load(), block == 188) << block;
    }
    EXPECT_EQ(inst.rec->core.cpuShare.load(), 0.0);

    // A parameter change while idle does not wake it; input does, from its first sample.
    out.fill(1.0);
    oeqhost::process(inst.plugin, &in, &out, 512, nullptr, nullptr);
    EXPECT_TRUE(inst.rec->core.idle.load());
    EXPECT_EQ(out.f32(0)[0], 0.0f);
    inst.rec->core.values[15].store(3.0);
    inst.rec->core.changed.store(true);
    oeqhost::process(inst.plugin, &in, &out, 512, nullptr, nullptr);
    EXPECT_TRUE(inst.rec->core.idle.load());

    // The channels are frozen while idle, so an impulse now comes out at the latency.
    in.f32(0)[0] = in.f32(1)[0] = 1.0f;
    oeqhost::process(inst.plugin, &in, &out, 512, nullptr, nullptr);
    EXPECT_FALSE(inst.rec->core.idle.load());
    EXPECT_GT(out.f32(0)[63], 0.9f);
    EXPECT_EQ(inst.rec->core.silentSamples, 0);

    // A reset also wakes it.
    in.f32(0)[0] = in.f32(1)[0] = 0.0f;
    for (int block = 0; block < 200; ++block) oeqhost::process(inst.plugin, &in, &out, 512, nullptr, nullptr);
    ASSERT_TRUE(inst.rec->core.idle.load());
    inst.plugin->reset(inst.plugin);
    oeqhost::process(inst.plugin, &in, &out, 512, nullptr, nullptr);
    EXPECT_FALSE(inst.rec->core.idle.load());
    inst.plugin->stop_processing(inst.plugin);
}

}  // namespace
