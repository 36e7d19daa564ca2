// The linear-phase engine from its output: the impulse response against the analog shape at
// the four usual rates, its symmetry about the latency, the EQ-out path, kernel changes
// without a click (offline and through the worker), bit-identical offline renders, reset,
// bad samples, a kernel per channel, and no allocation on the processing thread.
#include "core/linear_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/denormals.h"
#include "dsp/response.h"
#include "tests/dsp/dsp_test_util.h"
#include "tests/support/realtime_counters.h"

namespace {

using oeq::LinearPhase;
using oeq::Setting;

constexpr double PI = 3.14159265358979323846;

// A setting at range ±20 dB with the given gain knobs (−1 … +1) and the rest as given.
Setting at(std::initializer_list<std::pair<int, double>> gains, int midQ = -1, double q = 0.5, int midF = -1,
           double f = 0.5) {
    Setting s;
    s.range = 2;
    for (auto& g : gains) s.gain[g.first] = g.second;
    if (midQ >= 0) s.q[midQ] = q;
    if (midF >= 0) s.freq[midF] = f;
    return s;
}

// Settings that reach the ends of every law.
struct Row {
    const char* name;
    Setting s;
};
std::vector<Row> extremes() {
    auto mid = [](int band, double gain, double q, double f) { return at({{band + 1, gain}}, band, q, band, f); };
    auto high = [](int pos, double gain) {
        Setting s = at({{4, gain}});
        s.high = pos;
        return s;
    };
    auto low = [](int pos, double gain) {
        Setting s = at({{0, gain}});
        s.low = pos;
        return s;
    };
    Setting stack = at({{0, 1}, {1, 1}, {2, 1}}, 0, 1.0, 0, 0.4), deep = at({{0, -1}, {1, -1}, {2, -1}}, 0, 1.0, 0, 0.4);
    stack.low = deep.low = 1;
    stack.q[1] = deep.q[1] = 1.0, stack.freq[1] = deep.freq[1] = 0.0;
    Setting all = at({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}, 0, 1.0, 0, 0.0);
    all.q[1] = all.q[2] = 1.0, all.freq[1] = 0.0, all.freq[2] = 1.0;
    return {{"Mid 1 third-octave at 20 Hz, +20 dB", mid(0, 1, 1, 0)},
            {"Mid 1 third-octave at 20 Hz, -20 dB", mid(0, -1, 1, 0)},
            {"Mid 1 five-octave at 20 Hz, +20 dB", mid(0, 1, 0, 0)},
            {"Mid 1 five-octave at 20 Hz, -20 dB", mid(0, -1, 0, 0)},
            {"Mid 1 third-octave at 27.6 Hz, +20 dB", mid(0, 1, 1, 0.12)},
            {"Mid 3 third-octave at 25 kHz, +20 dB", mid(2, 1, 1, 1)},
            {"Mid 3 five-octave at 25 kHz, -20 dB", mid(2, -1, 0, 1)},
            {"20 kHz shelf, +20 dB", high(0, 1)},
            {"20 kHz shelf, -20 dB", high(0, -1)},
            {"12 kHz bell, +20 dB", high(1, 1)},
            {"4 kHz bell, -20 dB", high(3, -1)},
            {"40 Hz low bell, +20 dB", low(0, 1)},
            {"160 Hz low bell, -20 dB", low(3, -1)},
            {"three bells stacked near 60 Hz, +60 dB", stack},
            {"three bells stacked near 60 Hz, -60 dB", deep},
            {"every band at its end, +20 dB each", all}};
}

// Runs x through the engine in blocks of varying length; the target is set before each.
std::vector<float> render(LinearPhase& e, std::vector<float> x, const Setting& s, unsigned seed = 1) {
    std::mt19937 rng(seed);
    for (int done = 0; done < int(x.size());) {
        const int n = std::min(int(x.size()) - done, 1 + int(rng() % 700));
        e.setTarget(0, s);
        float* ch[1] = {x.data() + done};
        e.process(ch, n);
        done += n;
    }
    return x;
}

std::vector<float> impulse(int n) {
    std::vector<float> x(n, 0.0f);
    x[0] = 1.0f;
    return x;
}

// The magnitude of a response symmetric about m at f: the cosine sum of its mirrored halves
// (the test checks the mirror itself), by the Chebyshev recurrence.
double magnitudeDb(const std::vector<float>& y, int m, double f, double rate) {
    const double c1 = std::cos(2.0 * PI * f / rate);
    double sum = y[m], prev = 1.0, cur = c1;
    for (int i = 1; i <= m; ++i) {
        sum += 0.5 * (double(y[m + i]) + y[m - i]) * 2.0 * cur;
        const double next = 2.0 * c1 * cur - prev;
        prev = cur;
        cur = next;
    }
    return 20.0 * std::log10(std::fabs(sum));
}

// The impulse through the engine (offline, so each setting's kernel is there at once): its
// peak sits at the latency, it mirrors about it to float rounding, and its magnitude is the
// graph's within 0.5 dB from 20 to 40 Hz and 0.1 dB from 40 Hz to 20 kHz.
TEST(LinearPhase, ImpulseIsSymmetricAndFollowsTheAnalogShape) {
    std::vector<double> hz;
    for (int i = 0; i < 480; ++i) hz.push_back(20.0 * std::pow(1000.0, i / 479.0));
    std::vector<double> want(hz.size());
    double worstLow = 0.0, worstHigh = 0.0;
    for (double rate : {44100.0, 48000.0, 88200.0, 96000.0}) {
        LinearPhase e;
        const Setting flat;
        e.prepare(rate, 1, 1, &flat);
        e.setOffline(true);
        const int m = e.latency();
        ASSERT_EQ(e.plan().length, 2 * m + 1);
        for (const Row& r : extremes()) {
            SCOPED_TRACE(std::to_string(int(rate)) + " Hz, " + r.name);
            e.setTarget(0, r.s);
            e.reset();
            const std::vector<float> y = render(e, impulse(e.plan().padded + 300), r.s);
            const auto peak = std::max_element(y.begin(), y.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
            EXPECT_EQ(peak - y.begin(), m);
            double asym = 0.0;
            for (int i = 1; i <= m; ++i) asym = std::max(asym, double(std::fabs(y[m + i] - y[m - i])));
            EXPECT_LT(asym, 2e-6 * std::fabs(*peak));
            for (size_t i = m + m + 1; i < y.size(); ++i) ASSERT_LT(std::fabs(y[i]), 1e-6f) << i;

            oeq::responseAt(r.s, hz.data(), int(hz.size()), want.data());
            double low = 0.0, high = 0.0;
            for (size_t i = 0; i < hz.size(); ++i) {
                const double err = std::fabs(magnitudeDb(y, m, hz[i], rate) - want[i]);
                (hz[i] < 40.0 ? low : high) = std::max(hz[i] < 40.0 ? low : high, err);
            }
            EXPECT_LT(low, 0.5);
            EXPECT_LT(high, 0.1);
            worstLow = std::max(worstLow, low);
            worstHigh = std::max(worstHigh, high);
        }
    }
    RecordProperty("worst_20_to_40_hz_db", std::to_string(worstLow));
    RecordProperty("worst_40_hz_to_20_khz_db", std::to_string(worstHigh));
}

// EQ out is the input delayed by exactly the latency, bit for bit; switching the EQ in blends
// over 20 ms and then plays the kernel alone.
TEST(LinearPhase, EqOutIsTheInputDelayedByTheLatency) {
    Setting s = extremes()[0].s;
    s.on = false;
    LinearPhase e;
    e.prepare(48000, 1, 1, &s);
    const int m = e.latency();
    const std::vector<float> x = oeqtest::noise(3 * m, 1);
    const std::vector<float> y = render(e, x, s);
    for (int i = 0; i < int(x.size()); ++i) ASSERT_EQ(y[i], i < m ? 0.0f : x[i - m]) << i;

    // Back in: the same engine against one that was always in, once the blend is over.
    Setting in = s;
    in.on = true;
    LinearPhase always;
    always.prepare(48000, 1, 1, &in);
    std::vector<float> tail = oeqtest::noise(4 * m, 2);
    render(always, x, in);
    const std::vector<float> a = render(e, tail, in, 3), b = render(always, tail, in, 3);
    const int blend = 960;  // 20 ms
    EXPECT_NE(a[blend / 2], b[blend / 2]);
    for (int i = blend + 1; i < int(a.size()); ++i) ASSERT_NEAR(a[i], b[i], 2e-5) << i;
}

// The largest step between neighbouring output samples.
double largestStep(const std::vector<float>& y, int from) {
    double step = 0.0;
    for (size_t i = from + 1; i < y.size(); ++i) step = std::max(step, double(std::fabs(y[i] - y[i - 1])));
    return step;
}

// A 60 Hz tone through the 60 Hz low bell while its gain knob moves from -20 to +20 dB, a new
// target every 64 frames: swept over three seconds, or turned in one block. Every new kernel
// crossfades in whole, so no step between output samples is larger than the tone's own at the
// loudest end, or in the jump than that plus the 20 ms fade's own slope. A kernel switched in
// hard, or one whose output is not whole when its fade starts, steps far more.
struct Sweep {
    static constexpr double RATE = 48000;
    static constexpr int BLOCK = 64;
    std::vector<float> tone;
    Sweep() : tone(static_cast<size_t>(3.5 * RATE)) {
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.05f * float(std::sin(2.0 * PI * 60.0 * i / RATE));
    }
    static Setting knob(double g) {
        Setting s = at({{0, g}});
        s.low = 1;
        return s;
    }
    // The knob at block b: travel 0 holds it at the loud end, else it moves over `travel` seconds
    // starting half a second in. `pace` sleeps after each block, so the worker keeps up as in
    // real time.
    std::vector<float> run(LinearPhase& e, double travel, std::chrono::microseconds pace = {}) const {
        std::vector<float> y = tone;
        const int blocks = int(y.size()) / BLOCK;
        for (int b = 0; b < blocks; ++b) {
            const double t = b * BLOCK / RATE - 0.5;
            const double g = travel == 0.0 ? 1.0 : std::clamp(-1.0 + 2.0 * t / travel, -1.0, 1.0);
            e.setTarget(0, knob(g));
            float* ch[1] = {y.data() + b * BLOCK};
            e.process(ch, BLOCK);
            if (pace.count()) std::this_thread::sleep_for(pace);
        }
        return y;
    }
};

TEST(LinearPhase, KnobSweepHasNoStepAboveTheSignalsOwn) {
    const Sweep sweep;
    const Setting quiet = Sweep::knob(-1.0), loud = Sweep::knob(1.0);
    LinearPhase fixed;
    fixed.prepare(Sweep::RATE, 1, 1, &loud);
    fixed.setOffline(true);
    const double own = largestStep(sweep.run(fixed, 0.0), fixed.latency());
    // The fade's slope: the loud tone's amplitude over 20 ms.
    const double fadeSlope = 0.5 / (0.02 * Sweep::RATE);
    const struct {
        const char* name;
        double travel, bound;
    } rows[] = {{"swept over 3 s", 3.0, own * 1.01}, {"turned in one block", 1e-9, own + fadeSlope}};
    for (const auto& r : rows)
        for (bool offline : {true, false}) {
            SCOPED_TRACE(std::string(r.name) + (offline ? ", offline" : ", through the worker"));
            LinearPhase e;
            e.prepare(Sweep::RATE, 1, 1, &quiet);
            e.setOffline(offline);
            const std::vector<float> y = sweep.run(e, r.travel, std::chrono::microseconds(offline ? 0 : 400));
            EXPECT_GE(e.fades(), r.travel > 1.0 ? 20u : 1u);
            const double step = largestStep(y, e.latency());
            EXPECT_LT(step, r.bound);
            RecordProperty(std::string(r.travel > 1.0 ? "sweep" : "jump") + (offline ? "_offline" : "_worker") + "_step",
                           std::to_string(step));
        }
    RecordProperty("fixed_kernel_step", std::to_string(own));
}

// Random automation of both control sets in blocks of random length, rendered twice offline.
std::vector<float> offlineRender(unsigned seed) {
    std::mt19937 rng(seed);
    Setting s[2];
    LinearPhase e;
    e.prepare(44100, 2, 2, s);
    e.setOffline(true);
    std::vector<float> l = oeqtest::noise(44100, 4), r = oeqtest::noise(44100, 5), out;
    std::uniform_real_distribution<double> knob(-1.0, 1.0);
    for (int done = 0; done < int(l.size());) {
        const int n = std::min(int(l.size()) - done, 1 + int(rng() % 2000));
        for (Setting& x : s) {
            x.gain[rng() % 5] = knob(rng);
            x.freq[rng() % 3] = 0.5 + 0.5 * knob(rng);
        }
        e.setTarget(0, s[0]);
        e.setTarget(1, s[1]);
        float* ch[2] = {l.data() + done, r.data() + done};
        e.process(ch, n);
        done += n;
    }
    out = l;
    out.insert(out.end(), r.begin(), r.end());
    return out;
}

TEST(LinearPhase, OfflineRendersAreBitIdentical) {
    const std::vector<float> a = offlineRender(7), b = offlineRender(7);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

// Two control sets: each channel is what a one-channel engine with its setting makes.
TEST(LinearPhase, EachChannelFollowsItsOwnKernel) {
    const Setting s[2] = {extremes()[0].s, extremes()[9].s};
    LinearPhase pair;
    pair.prepare(48000, 2, 2, s);
    std::vector<float> l = oeqtest::noise(30000, 6), r = oeqtest::noise(30000, 7);
    const std::vector<float> wantL = [&] {
        LinearPhase one;
        one.prepare(48000, 1, 1, &s[0]);
        return render(one, l, s[0], 8);
    }();
    const std::vector<float> wantR = [&] {
        LinearPhase one;
        one.prepare(48000, 1, 1, &s[1]);
        return render(one, r, s[1], 8);
    }();
    std::mt19937 rng(8);
    for (int done = 0; done < int(l.size());) {
        const int n = std::min(int(l.size()) - done, 1 + int(rng() % 700));
        pair.setTarget(0, s[0]);
        pair.setTarget(1, s[1]);
        float* ch[2] = {l.data() + done, r.data() + done};
        pair.process(ch, n);
        done += n;
    }
    EXPECT_EQ(l, wantL);
    EXPECT_EQ(r, wantR);
}

// A reset in the middle of a crossfade plays the target's kernel at once and forgets the past:
// an impulse then comes out as from a new engine with that setting.
TEST(LinearPhase, ResetPlaysTheTargetAtOnceOnAClearedHistory) {
    const Setting a = extremes()[0].s, b = extremes()[9].s;
    for (bool offline : {true, false}) {
        SCOPED_TRACE(offline ? "offline" : "through the worker");
        LinearPhase e;
        e.prepare(48000, 1, 1, &a);
        e.setOffline(offline);
        render(e, oeqtest::noise(5000, 9), a);
        const uint64_t before = e.fades();
        std::vector<float> x = oeqtest::noise(300, 10);
        e.setTarget(0, b);
        // Through the worker, wait until its kernel is in the mailbox or fading in.
        for (int i = 0; i < 2000 && e.fades() == before; ++i) {
            float* ch[1] = {x.data()};
            e.process(ch, 1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ASSERT_GT(e.fades(), before);
        e.reset();
        LinearPhase fresh;
        fresh.prepare(48000, 1, 1, &b);
        const std::vector<float> y = render(e, impulse(e.plan().padded), b, 11);
        const std::vector<float> want = render(fresh, impulse(e.plan().padded), b, 11);
        double worst = 0.0;
        for (size_t i = 0; i < y.size(); ++i) worst = std::max(worst, double(std::fabs(y[i] - want[i])));
        EXPECT_LT(worst, 1e-6);
    }
}

// Real time, offline and back, as a host's export goes: each time the engine ends up playing
// the kernel of the setting it was last given, also when that is the one it played before the
// export.
TEST(LinearPhase, SwitchingBetweenRealTimeAndOfflineFollowsTheTarget) {
    const Setting a = extremes()[0].s, b = extremes()[9].s;
    LinearPhase e;
    e.prepare(48000, 1, 1, &b);
    std::vector<float> quiet(256);
    auto settle = [&](const Setting& s) {
        for (int i = 0; i < 200; ++i) {
            e.setTarget(0, s);
            float* ch[1] = {quiet.data()};
            e.process(ch, 256);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    };
    auto expectPlays = [&](const Setting& s) {
        e.reset();
        LinearPhase fresh;
        fresh.prepare(48000, 1, 1, &s);
        const std::vector<float> y = render(e, impulse(e.plan().padded), s, 12);
        const std::vector<float> want = render(fresh, impulse(e.plan().padded), s, 12);
        double worst = 0.0;
        for (size_t i = 0; i < y.size(); ++i) worst = std::max(worst, double(std::fabs(y[i] - want[i])));
        EXPECT_LT(worst, 1e-6);
    };
    settle(a);
    expectPlays(a);
    e.setOffline(true);
    settle(b);
    expectPlays(b);
    e.setOffline(false);
    settle(a);
    expectPlays(a);
}

// A sample that is not a number, and a boost that overflows the float range: the block goes
// silent from there, and the next block is clean.
TEST(LinearPhase, BadSamplesDoNotPoisonTheEngine) {
    const Setting loud = extremes()[5].s;  // +20 dB around 25 kHz
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max()}) {
        SCOPED_TRACE(bad);
        LinearPhase e;
        e.prepare(48000, 1, 1, &loud);
        render(e, oeqtest::noise(4000, 12), loud);
        std::vector<float> x(512, 0.0f);
        for (int i = 0; i < 512; ++i) x[i] = i % 2 ? bad : -bad;
        float* ch[1] = {x.data()};
        e.process(ch, 512);
        for (float v : x) ASSERT_TRUE(std::isfinite(v));
        const std::vector<float> after = render(e, oeqtest::noise(3 * e.latency(), 13), loud);
        for (float v : after) ASSERT_TRUE(std::isfinite(v));
        EXPECT_GT(largestStep(after, 2 * e.latency()), 0.01);
    }
}

// Nothing an audio thread must not do — allocate, free, lock, call the kernel — on the
// processing thread while the kernels change under it, through the worker and offline.
TEST(LinearPhase, NothingRealtimeUnsafeWhileKernelsChange) {
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "through the worker");
        Setting s[2];
        LinearPhase e;
        e.prepare(48000, 2, 2, s);
        e.setOffline(offline);
        std::vector<float> l = oeqtest::noise(20000, 14), r = oeqtest::noise(20000, 15);
        std::mt19937 rng(16);
        const oeqtest::RealtimeCounts before = oeqtest::realtimeCounts();
        std::thread audio([&] {
            void* volatile warm = std::malloc(1);
            std::free(warm);
            oeqtest::trapSyscalls();
            const oeq::DenormalGuard guard;
            for (int call = 0; call < 600; ++call) {
                const int n = 1 + call % 300;
                s[call % 2].gain[call % 5] = std::sin(call * 0.1);
                s[1].high = call / 50 % 4;
                {
                    oeqtest::Counting counting;
                    e.setTarget(0, s[0]);
                    e.setTarget(1, s[1]);
                    float* ch[2] = {l.data() + call * 30 % 10000, r.data() + call * 30 % 10000};
                    e.process(ch, n);
                    if (call % 100 == 50) e.reset();
                }
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
        audio.join();
        EXPECT_EQ(oeqtest::realtimeCounts(), before);
        EXPECT_GT(e.fades(), 10u);
    }
}

}  // namespace
