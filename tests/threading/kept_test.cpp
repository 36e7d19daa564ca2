// The kept A/B setting between the thread that writes it (in LV2, the audio thread, which
// takes the editor's messages in its run) and the threads that read it (the state's save, the
// editor): a reader sees one whole setting, never parts of two, and the writer neither
// allocates, frees, locks nor calls the kernel.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/ab.h"
#include "tests/support/realtime_counters.h"

namespace {

TEST(KeptStore, ReadersSeeWholeSettingsWhileTheAudioThreadWrites) {
    oeq::KeptStore store;
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    oeqtest::RealtimeCounts counted;
    std::thread writer([&] {
        oeqtest::trapSyscalls();
        const oeqtest::RealtimeCounts before = oeqtest::realtimeCounts();
        {
            oeqtest::Counting counting;
            oeq::KeptSetting k;
            for (int n = 1; !stop.load(std::memory_order_relaxed); ++n) {
                // Every field says which write it came from.
                for (double& v : k.values) v = n;
                k.heard = n % 2;
                k.same = n % 3 == 0;
                store.store(k);
                written.store(n, std::memory_order_relaxed);
            }
        }
        const oeqtest::RealtimeCounts after = oeqtest::realtimeCounts();
        counted.allocations = after.allocations - before.allocations;
        counted.frees = after.frees - before.frees;
        counted.locks = after.locks - before.locks;
        counted.syscalls = after.syscalls - before.syscalls;
    });
    long torn = 0;
    double last = 0;
    // As many reads as it takes to meet the writer in the middle of writes many times over,
    // however the two threads are scheduled.
    for (long reads = 0; reads < 100000 || written.load() < 1000; ++reads) {
        const oeq::KeptSetting k = store.load();
        const double n = k.values[0];
        bool whole = k.heard == static_cast<long>(n) % 2 && k.same == (static_cast<long>(n) % 3 == 0);
        for (double v : k.values) whole = whole && v == n;
        torn += !whole;
        EXPECT_GE(n, last) << "never an older setting after a newer one";
        last = n;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(counted, oeqtest::RealtimeCounts{});
    EXPECT_EQ(store.load().values[oeq::MAX_PARAMS - 1], written.load());
}

}  // namespace
