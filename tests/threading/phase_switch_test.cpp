// The processor's change of path while it plays, as the LV2 boundary drives it with a host's
// worker, run under ThreadSanitizer too: the audio thread asks for an engine and hands back
// the one it put aside, a worker thread makes and frees them from the store the main thread
// keeps writing, and the mode goes back and forth.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "core/denormals.h"
#include "core/processor.h"

namespace {

using oeq::LinearPhase;
using oeq::Phase;

TEST(PhaseSwitchThreads, EnginesMadeAndFreedBesideTheAudioThread) {
    oeq::Processor core(oeq::MS_EDITION);
    core.activateProcessing(48000, 256);
    core.active.store(true);

    std::atomic<bool> ask{false}, stop{false};
    std::atomic<LinearPhase*> made{nullptr}, toFree{nullptr};
    std::thread worker([&] {
        while (!stop.load()) {
            if (LinearPhase* old = toFree.exchange(nullptr)) delete old;
            if (ask.exchange(false)) made.store(core.makeLinear().release());
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    std::thread main([&] {
        for (int k = 0; !stop.load(); ++k) {
            core.values[k % 31].store(core.edition.params[k % 31].min + (k % 5));
            core.changed.store(true);
            std::this_thread::sleep_for(std::chrono::microseconds(700));
        }
    });

    int switches = 0;
    std::vector<float> l(256), r(256);
    const float* in[2] = {l.data(), r.data()};
    float* out[2] = {l.data(), r.data()};
    oeq::BlockIo io;
    io.inChannels = io.outChannels = 2;
    io.in32 = in;
    io.out32 = out;
    std::thread audio([&] {
        const oeq::DenormalGuard guard;
        bool asked = false;
        for (int block = 0; block < 1500; ++block) {
            // What the worker made: played, faded in.
            if (LinearPhase* e = made.exchange(nullptr)) {
                std::unique_ptr<LinearPhase> engine(e);
                asked = false;
                ASSERT_TRUE(core.switchPath(engine));
                ++switches;
            }
            // Every 150 blocks the other mode.
            const Phase want = (block / 150) % 2 ? Phase::Linear : Phase::Analog;
            if (!asked && !core.switching() && want != core.playing()) {
                if (want == Phase::Linear) {
                    asked = true;
                    ask.store(true);
                } else {
                    std::unique_ptr<LinearPhase> none;
                    ASSERT_TRUE(core.switchPath(none));
                    ++switches;
                }
            }
            for (size_t i = 0; i < l.size(); ++i) l[i] = r[i] = 0.2f * float(std::sin(0.03 * (block * 256 + i)));
            core.process(io, 256);
            for (float v : l) ASSERT_TRUE(std::isfinite(v));
            if (toFree.load() == nullptr) toFree.store(core.takeRetired().release());
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    audio.join();
    stop.store(true);
    worker.join();
    main.join();
    delete made.exchange(nullptr);
    delete toFree.exchange(nullptr);
    EXPECT_GE(switches, 6);
}

}  // namespace
