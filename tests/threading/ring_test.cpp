// The analyser's ring between an audio thread and the editor's thread: every sample the
// reader gets is one the writer wrote, in order, whatever the two threads' speeds; when
// the reader falls behind it loses the oldest audio and says how much.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "core/ring.h"

namespace {

TEST(Ring, StormWithOverruns) {
    oeq::SampleRing ring(4096);
    ASSERT_EQ(ring.capacity(), 4096u);
    constexpr uint32_t TOTAL = 1 << 21;  // exact in float: below 2^24
    std::atomic<bool> done{false};
    std::thread producer([&] {
        std::mt19937 rng(1);
        std::vector<float> block(6000), negative(6000);
        uint32_t next = 0;
        while (next < TOTAL) {
            // Blocks from one sample to more than the ring holds.
            const uint32_t n = std::min<uint32_t>(1 + rng() % (rng() % 8 == 0 ? 6000 : 300), TOTAL - next);
            for (uint32_t i = 0; i < n; ++i) block[i] = static_cast<float>(next + i);
            // The output is the input's negative, so a pair torn apart would show.
            for (uint32_t i = 0; i < n; ++i) negative[i] = -block[i];
            ring.write(block.data(), negative.data(), nullptr, n);
            next += n;
        }
        done = true;
    });
    std::mt19937 rng(2);
    std::vector<float> in(1000), out(1000);
    double expected = 0;
    uint64_t received = 0, lostTotal = 0;
    int reads = 0;
    while (!done.load() || reads < 2) {
        uint64_t lost = 0;
        const size_t n = ring.read(in.data(), out.data(), in.size(), &lost);
        ++reads;
        expected += static_cast<double>(lost);
        lostTotal += lost;
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(in[i], expected) << "read " << reads << ", sample " << i;
            ASSERT_EQ(out[i], -expected) << "read " << reads << ", sample " << i;
            expected += 1;
        }
        received += n;
        // Now and then the reader dawdles, as an editor does when the host is busy.
        if (rng() % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    producer.join();
    // Drain what is left after the last write.
    uint64_t lost = 0;
    for (size_t n; (n = ring.read(in.data(), out.data(), in.size(), &lost)) > 0;) {
        expected += static_cast<double>(lost);
        lostTotal += lost;
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(in[i], expected);
            expected += 1;
            ++received;
        }
    }
    EXPECT_EQ(expected, TOTAL) << "the last sample written is the last one read";
    EXPECT_GT(received, 0u);
    EXPECT_EQ(received + lostTotal, TOTAL);
}

TEST(Ring, MeanOfAStereoOutputAndClear) {
    oeq::SampleRing ring(8);
    const float x[3] = {7, 8, 9}, a[3] = {1, 2, 3}, b[3] = {3, 2, -3};
    ring.write(x, a, b, 3);
    float in[8], out[8];
    ASSERT_EQ(ring.read(in, out, 8), 3u);
    EXPECT_EQ(in[2], 9.0f);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[1], 2.0f);
    EXPECT_EQ(out[2], 0.0f);
    ring.write(x, a, nullptr, 3);
    ring.clear();
    EXPECT_EQ(ring.read(in, out, 8), 0u);
}

}  // namespace
