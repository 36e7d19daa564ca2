// The editor's status line: the rate and idle parts show on the next tick, the CPU
// figure alone only every fifteenth.
#include <gtest/gtest.h>

#include "host/host.h"
#include "internal.h"
#include "plugin/editor.h"

TEST(Status, PublishingRules) {
    oeqhost::Host host;
    LocalInstance inst(host.clap());
    Plugin& p = *inst.rec;
    ASSERT_TRUE(inst.plugin->activate(inst.plugin, 44100, 1, 512));

    updateStatus(p);  // an empty status is always filled
    EXPECT_EQ(p.status, "CPU 0.0 % of one core \xC2\xB7 2x internal rate \xC2\xB7 44100 Hz");

    p.core.cpuShare.store(0.1234);
    for (int tick = 1; tick < 15; ++tick) {
        updateStatus(p);
        ASSERT_EQ(p.status.substr(0, 8), "CPU 0.0 ") << tick;
    }
    updateStatus(p);
    EXPECT_EQ(p.status, "CPU 12.3 % of one core \xC2\xB7 2x internal rate \xC2\xB7 44100 Hz");

    p.core.idle.store(true);
    updateStatus(p);
    EXPECT_EQ(p.status, "CPU 12.3 % of one core \xC2\xB7 2x internal rate \xC2\xB7 44100 Hz \xC2\xB7 idle (silent input)");

    inst.plugin->deactivate(inst.plugin);
    ASSERT_TRUE(inst.plugin->activate(inst.plugin, 96000, 1, 512));
    p.core.idle.store(false);
    updateStatus(p);
    EXPECT_EQ(p.status, "CPU 12.3 % of one core \xC2\xB7 1x \xC2\xB7 96000 Hz");
}
