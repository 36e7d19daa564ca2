// The audio thread allocates nothing in steady state: every heap allocation in the
// process is counted while process calls run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "host/audio.h"
#include "host/events.h"
#include "host/host.h"
#include "host/process.h"
#include "internal.h"
#include "tests/support/count_allocations.h"

using oeqtest::allocations;
using oeqtest::counting;

namespace {

// An output list that keeps events in fixed storage, so the host side adds no
// allocations of its own to the count.
struct FixedOutput {
    static bool push(const clap_output_events_t* l, const clap_event_header_t*) {
        ++static_cast<FixedOutput*>(l->ctx)->pushed;
        return true;
    }
    long pushed = 0;
    clap_output_events_t list{this, push};
};

// With the analyser's feed on, the audio thread also writes every block into the rings;
// with `inputHalves` too (MATCH learning), a two-set edition's input halves.
void processAllocatesNothing(bool feedAnalyser, const char* id, bool inputHalves = false) {
    oeqhost::Host host;
    LocalInstance inst(host.clap(), id);
    ASSERT_TRUE(inst.plugin->activate(inst.plugin, 48000, 1, 256));
    ASSERT_TRUE(inst.plugin->start_processing(inst.plugin));
    inst.rec->core.feedAnalyser.store(feedAnalyser);
    inst.rec->core.askFeed(inputHalves);

    // Now and then a block far past the announced 256 frames, which the core works in
    // chunks of its buffers instead of growing them.
    constexpr uint32_t LONG_BLOCK = 10000;
    oeqhost::AudioBuffer in(2, LONG_BLOCK), out(2, LONG_BLOCK);
    in.fill(0.1);
    // Event lists prepared up front: one per call, moving every continuous knob.
    std::vector<std::unique_ptr<oeqhost::InputEvents>> events;
    for (int i = 0; i < 64; ++i) {
        events.push_back(std::make_unique<oeqhost::InputEvents>());
        for (clap_id p : {0u, 2u, 3u, 4u, 5u, 7u, 8u, 10u, 11u, 15u}) events.back()->paramValue(p, (i % 10) - 4.5);
        events.back()->paramValue(12, i % 4);
        // The second set and Listen of the two-set editions; the stereo plug-in ignores them.
        for (clap_id p : {16u, 21u, 23u, 27u}) events.back()->paramValue(p, (i % 7) - 3.5);
        events.back()->paramValue(30, i % 3);
    }
    FixedOutput sink;
    const long before = allocations.load();
    for (int call = 0; call < 4000; ++call) {
        // The editor's producer runs on the main thread and may allocate; only the
        // process call is counted.
        if (call % 50 == 0) {
            std::lock_guard<std::mutex> lock(inst.rec->evLock);
            inst.rec->guiEvents.push_back({4, 1.0, GUI_BEGIN});
            inst.rec->guiEvents.push_back({4, 2.0, GUI_VALUE});
            inst.rec->guiEvents.push_back({4, 0.0, GUI_END});
        }
        const clap_process_t p = oeqhost::makeProcess(&in, &out, call % 97 == 0 ? LONG_BLOCK : 1 + call % 256, events[call % 64].get(), nullptr);
        clap_process_t withSink = p;
        withSink.out_events = &sink.list;
        counting = true;
        inst.plugin->process(inst.plugin, &withSink);
        counting = false;
    }
    EXPECT_EQ(allocations.load() - before, 0) << "analyser feed " << feedAnalyser << ", input halves " << inputHalves
                                              << ", " << (id ? id : "stereo");
    EXPECT_EQ(sink.pushed, 3 * 80);
    if (feedAnalyser) {
        // The rings did fill: the feed really ran.
        std::vector<float> in(256), out(256);
        EXPECT_GT(inst.rec->core.feed->read(in.data(), out.data(), out.size()), 0u);
    }
    inst.plugin->stop_processing(inst.plugin);
}

TEST(Realtime, ProcessAllocatesNothingWithAutomationAndEditorTraffic) { processAllocatesNothing(false, nullptr); }

TEST(Realtime, ProcessAllocatesNothingWithTheAnalyserFed) { processAllocatesNothing(true, nullptr); }

TEST(Realtime, TwoSetEditionsAllocateNothing) {
    for (const char* id : {"net.velmora.ostrel-eq.ms", "net.velmora.ostrel-eq.lr"}) {
        processAllocatesNothing(false, id);
        processAllocatesNothing(true, id);
        processAllocatesNothing(true, id, true);
    }
}

}  // namespace
