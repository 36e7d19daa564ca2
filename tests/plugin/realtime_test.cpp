// The audio thread allocates, frees, locks and calls the kernel for nothing in steady state:
// all four are counted on a thread of its own while its process calls run.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <unistd.h>
#include <sys/syscall.h>
#include <vector>

#include "host/audio.h"
#include "host/events.h"
#include "host/host.h"
#include "host/process.h"
#include "internal.h"
#include "tests/support/realtime_counters.h"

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
// with `inputHalves` too (MATCH learning), a two-set edition's input halves. With `compare`,
// the loudness meters run as they do while the editor is open, and COMPARE goes on and off.
// With `linear`, the linear-phase mode: every call's new values send its worker a new setting,
// and the audio thread takes and crossfades in the kernels it designs.
void processAllocatesNothing(bool feedAnalyser, const char* id, bool inputHalves = false, bool compare = false,
                             bool linear = false) {
    oeqhost::Host host;
    LocalInstance inst(host.clap(), id);
    if (linear) inst.rec->core.phase.store(oeq::Phase::Linear);
    ASSERT_TRUE(inst.plugin->activate(inst.plugin, 48000, 1, 256));
    ASSERT_TRUE(inst.plugin->start_processing(inst.plugin));
    inst.rec->core.feedAnalyser.store(feedAnalyser);
    inst.rec->core.askFeed(inputHalves);
    inst.rec->core.measureLoudness.store(compare);

    // Now and then a block far past the announced 256 frames, which the core works in
    // chunks of its buffers instead of growing them.
    constexpr uint32_t LONG_BLOCK = 10000;
    oeqhost::AudioBuffer in(2, LONG_BLOCK), out(2, LONG_BLOCK);
    // A square wave, which the meters' weighting does not take away as it would a constant.
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < LONG_BLOCK; ++i) in.f32(c)[i] = (i / 50) % 2 ? 0.1f : -0.1f;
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
    const oeqtest::RealtimeCounts before = oeqtest::realtimeCounts();
    std::thread audio([&] {
        oeqtest::trapSyscalls();
        for (int call = 0; call < 4000; ++call) {
            // The editor's writer may allocate; only the process call is counted.
            // The editor's COMPARE key; the flag is an atomic, set from any thread.
            if (compare && call % 700 == 0) inst.rec->core.compare.store(call % 1400 == 0);
            if (call % 50 == 0) {
                std::lock_guard<std::mutex> lock(inst.rec->evLock);
                inst.rec->guiEvents.push({4, 1.0, GUI_BEGIN});
                inst.rec->guiEvents.push({4, 2.0, GUI_VALUE});
                inst.rec->guiEvents.push({4, 0.0, GUI_END});
            }
            const clap_process_t p = oeqhost::makeProcess(&in, &out, call % 97 == 0 ? LONG_BLOCK : 1 + call % 256, events[call % 64].get(), nullptr);
            clap_process_t withSink = p;
            withSink.out_events = &sink.list;
            oeqtest::Counting counting;
            inst.plugin->process(inst.plugin, &withSink);
        }
    });
    audio.join();
    // The kernels did change under the counting, and crossfaded in.
    if (linear) {
        ASSERT_NE(inst.rec->core.linearEngine(), nullptr);
        EXPECT_GT(inst.rec->core.linearEngine()->fades(), 10u);
    }
    EXPECT_EQ(oeqtest::realtimeCounts(), before) << "analyser feed " << feedAnalyser << ", input halves " << inputHalves
                                                 << ", meters and COMPARE " << compare << ", linear " << linear << ", "
                                                 << (id ? id : "stereo");
    // The meters really ran: the square wave's 4000 blocks are well past their 3 s.
    if (compare) {
        EXPECT_TRUE(std::isfinite(inst.rec->core.loudnessChange()));
    }
    EXPECT_EQ(sink.pushed, 3 * 80);
    if (feedAnalyser) {
        // The rings did fill: the feed really ran.
        std::vector<float> in(256), out(256);
        EXPECT_GT(inst.rec->core.feed->read(in.data(), out.data(), out.size()), 0u);
    }
    inst.plugin->stop_processing(inst.plugin);
}

// The counters themselves: each sees what it counts, on a counting thread only, and a
// trapped thread's system calls still do what they did.
TEST(Realtime, TheCountersSeeWhatTheyCount) {
    std::thread t([] {
        const bool trapped = oeqtest::trapSyscalls();
        // A thread's first allocation sets up its arena, with system calls of its own.
        void* volatile warm = std::malloc(1);
        std::free(warm);
        const oeqtest::RealtimeCounts before = oeqtest::realtimeCounts();
        long pid = 0;
        {
            oeqtest::Counting counting;
            int* volatile p = new int(1);
            delete p;
            std::mutex m;
            m.lock();
            m.unlock();
            pid = syscall(SYS_getpid);
            void* volatile c = std::malloc(3);
            std::free(c);
        }
        int* volatile q = new int(2);  // not counting
        delete q;
        usleep(100);
        const oeqtest::RealtimeCounts after = oeqtest::realtimeCounts();
        const long libc = oeqtest::countsLibcAllocations() ? 1 : 0;
        EXPECT_EQ(after.allocations - before.allocations, 1 + libc);
        EXPECT_EQ(after.frees - before.frees, 1 + libc);
        EXPECT_EQ(after.locks - before.locks, oeqtest::countsLocks() ? 1 : 0);
        EXPECT_EQ(after.syscalls - before.syscalls, trapped ? 1 : 0);
        EXPECT_EQ(pid, getpid());
        EXPECT_EQ(trapped, oeqtest::countsLocks()) << "system calls are trapped wherever locks are counted";
    });
    t.join();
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

TEST(Realtime, TheLinearModeAllocatesNothingWhileKernelsChange) {
    for (const char* id : {static_cast<const char*>(nullptr), "net.velmora.ostrel-eq.ms"}) {
        processAllocatesNothing(false, id, false, false, true);
        processAllocatesNothing(true, id, false, true, true);
    }
}

TEST(Realtime, LoudnessMetersAndCompareAllocateNothing) {
    for (const char* id : {static_cast<const char*>(nullptr), "net.velmora.ostrel-eq.ms"}) processAllocatesNothing(true, id, false, true);
}

}  // namespace
