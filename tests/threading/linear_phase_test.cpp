// The linear-phase engine's hand-over between the audio thread and its design worker, run
// under ThreadSanitizer too: an audio thread that moves the knobs every block while another
// thread flips the offline flag, then settles on the kernel of its last setting.
#include "core/linear_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "core/denormals.h"

namespace {

using oeq::LinearPhase;
using oeq::Setting;

std::vector<float> impulseThrough(LinearPhase& e, const Setting* s, int n) {
    std::vector<float> l(n, 0.0f), r(n, 0.0f);
    l[0] = r[0] = 1.0f;
    for (int done = 0; done < n; done += 256) {
        for (int k = 0; k < e.kernels(); ++k) e.setTarget(k, s[k]);
        float* ch[2] = {l.data() + done, r.data() + done};
        e.process(ch, std::min(256, n - done));
    }
    l.insert(l.end(), r.begin(), r.end());
    return l;
}

TEST(LinearPhaseThreads, WorkerHandsKernelsOverWhileTheKnobsMove) {
    Setting s[2];
    s[0].range = s[1].range = 2;
    LinearPhase e;
    e.prepare(44100, 2, 2, s);
    // Prepared again with the worker running: it is stopped and started anew.
    e.prepare(44100, 2, 2, s);

    std::atomic<bool> done{false};
    std::thread audio([&] {
        const oeq::DenormalGuard guard;
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> knob(-1.0, 1.0);
        std::vector<float> l(512), r(512);
        // Enough blocks, and enough kernels handed over, however busy the machine is.
        for (int block = 0; block < 300 || (e.fades() <= 5 && block < 100000); ++block) {
            s[rng() % 2].gain[rng() % 5] = knob(rng);
            s[rng() % 2].freq[rng() % 3] = 0.5 + 0.5 * knob(rng);
            e.setTarget(0, s[0]);
            e.setTarget(1, s[1]);
            for (size_t i = 0; i < l.size(); ++i) l[i] = r[i] = 0.1f * float(std::sin(0.01 * (block * 512 + i)));
            float* ch[2] = {l.data(), r.data()};
            e.process(ch, 1 + int(rng() % 512));
            if (block % 100 == 50) e.reset();
            for (float v : l) ASSERT_TRUE(std::isfinite(v));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        done.store(true);
    });
    // Another thread flips between real time and offline now and then, as a host's export does.
    std::thread flipper([&] {
        bool offline = false;
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
            e.setOffline(offline = !offline);
        }
        e.setOffline(false);
    });
    audio.join();
    flipper.join();
    EXPECT_GT(e.fades(), 5u);

    // Held still, the engine settles on the kernels of the last settings, designed by the worker:
    // its impulse response is then the offline engine's. A busy machine may delay the worker's
    // last kernels, so the engine is given time until then (a kernel arriving while the impulse
    // goes through spoils that look, which is taken again).
    LinearPhase fresh;
    fresh.prepare(44100, 2, 2, s);
    fresh.setOffline(true);
    const std::vector<float> want = impulseThrough(fresh, s, e.plan().padded);
    std::vector<float> quiet(256, 0.0f), quiet2(256, 0.0f);
    double worst = 1.0;
    for (int look = 0; look < 100 && worst >= 1e-6; ++look) {
        // Until no new kernel has come for a while.
        uint64_t seen = e.fades();
        for (int i = 0, still = 0; i < 3000 && still < 50; ++i) {
            e.setTarget(0, s[0]);
            e.setTarget(1, s[1]);
            float* ch[2] = {quiet.data(), quiet2.data()};
            e.process(ch, 256);
            still = e.fades() == seen && !e.fading() ? still + 1 : 0;
            seen = e.fades();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        e.reset();
        const std::vector<float> y = impulseThrough(e, s, e.plan().padded);
        worst = 0.0;
        for (size_t i = 0; i < y.size(); ++i) worst = std::max(worst, double(std::fabs(y[i] - want[i])));
    }
    EXPECT_LT(worst, 1e-6);
}

}  // namespace
