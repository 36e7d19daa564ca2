// Flush-to-zero and denormals-are-zero hold for the whole process call and the
// host's own floating-point mode comes back afterwards. The output list's push
// runs inside the call, so it can see the mode the plug-in runs under.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include "host/audio.h"
#include "host/host.h"
#include "host/process.h"
#include "internal.h"

namespace {

struct CsrProbe {
    static bool push(const clap_output_events_t* l, const clap_event_header_t*) {
        static_cast<CsrProbe*>(l->ctx)->inside = _mm_getcsr();
        return true;
    }
    unsigned inside = 0;
    clap_output_events_t list{this, push};
};

TEST(FloatingPointMode, SetForTheCallAndRestored) {
    oeqhost::Host host;
    LocalInstance inst(host.clap());
    ASSERT_TRUE(inst.plugin->activate(inst.plugin, 44100, 1, 64));
    oeqhost::AudioBuffer in(2, 64), out(2, 64);
    in.fill(1e-30);  // would be denormal after a few filter steps
    const unsigned before = _mm_getcsr();
    for (unsigned hostMode : {before & ~0x8040u, before | 0x8040u, (before & ~0x8040u) | 0x6000u}) {
        _mm_setcsr(hostMode);
        {
            std::lock_guard<std::mutex> lock(inst.rec->evLock);
            inst.rec->guiEvents.push({0, 1.0, GUI_VALUE});
        }
        CsrProbe probe;
        clap_process_t p = oeqhost::makeProcess(&in, &out, 64, nullptr, nullptr);
        p.out_events = &probe.list;
        inst.plugin->process(inst.plugin, &p);
        const unsigned after = _mm_getcsr();
        _mm_setcsr(before);
        EXPECT_EQ(probe.inside & 0x8040u, 0x8040u);
        EXPECT_EQ(after, hostMode);
    }
}

}  // namespace
