#include "dsp/channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "dsp/bands.h"
#include "dsp/controls.h"
#include "dsp/design.h"
#include "tests/dsp/dsp_test_util.h"

namespace {

using oeq::Channel;
using oeq::Setting;

// Runs x through c in blocks of the given length; returns the output.
std::vector<float> run(Channel& c, std::vector<float> x, const Setting& s, int block = 64) {
    for (int i = 0; i < int(x.size()); i += block)
        c.process(x.data() + i, std::min(block, int(x.size()) - i), s);
    return x;
}

Setting boosted() {
    Setting s;
    s.gain[0] = 0.6, s.gain[1] = -0.8, s.gain[2] = 1.0, s.gain[3] = -0.3, s.gain[4] = 0.7;
    s.freq[1] = 0.7, s.q[2] = 0.9, s.low = 2, s.range = 2;
    return s;
}

TEST(Channel, RatesAndLatency) {
    const struct {
        double rate;
        int factor;
        double internal;
        int latency;
    } rows[] = {{22050, 2, 44100, 63},   {44100, 2, 88200, 63},  {48000, 2, 96000, 63},
                {79999, 2, 159998, 63},  {80000, 1, 80000, 0},   {96000, 1, 96000, 0},
                {192000, 1, 192000, 0}};
    for (const auto& r : rows) {
        Channel c;
        c.prepare(r.rate);
        EXPECT_EQ(c.factor, r.factor) << r.rate;
        EXPECT_EQ(c.fsInternal, r.internal) << r.rate;
        EXPECT_EQ(c.latency(), r.latency) << r.rate;
    }
}

TEST(Channel, NewChannelIsPreparedAt48k) {
    Channel fresh, prepared;
    prepared.prepare(192000);
    prepared.prepare(48000);
    EXPECT_EQ(fresh.fs, 48000.0);
    EXPECT_EQ(fresh.fsInternal, 96000.0);
    EXPECT_EQ(fresh.latency(), 63);
    EXPECT_FALSE(fresh.ready);
    EXPECT_EQ(fresh.mix, 1.0);
    const std::vector<float> x = oeqtest::noise(700, 1);
    EXPECT_EQ(run(fresh, x, boosted()), run(prepared, x, boosted()));
}

// With every band flat the channel is the bare oversampler: up then down.
TEST(Oversampler, ImpulseDcAndPassBand) {
    Channel c;
    c.prepare(48000);
    std::vector<float> x(200, 0.0f);
    x[0] = 1.0f;
    const std::vector<float> y = run(c, x, Setting{});
    EXPECT_NEAR(y[63], 0.98328, 5e-6);
    EXPECT_NEAR(y[62], 0.01667, 5e-6);
    EXPECT_NEAR(y[64], 0.01667, 5e-6);
    double sum = 0.0;
    for (int k = 0; k < 200; ++k) {
        sum += y[k];
        if (k <= 63) {
            EXPECT_NEAR(y[63 - k], y[63 + k], 1e-7) << k;
        }
    }
    EXPECT_NEAR(sum, 1.0, 1e-6);

    c.restart(Setting{});
    const std::vector<float> dc = run(c, std::vector<float>(400, 1.0f), Setting{});
    for (int k = 63 + 64; k < 400; ++k) ASSERT_NEAR(dc[k], 1.0, 1e-6) << k;

    // A tone at 0.45 × host rate: 2000 samples hold 900 whole cycles.
    for (double rate : {44100.0, 48000.0}) {
        c.prepare(rate);
        std::vector<float> tone(4000);
        for (int i = 0; i < 4000; ++i) tone[i] = float(0.5 * std::sin(2.0 * oeqtest::PI * 0.45 * i));
        const std::vector<float> out = run(c, tone, Setting{});
        const double gain = oeqtest::toneAmplitude(out.data() + 2000, 2000, 0.45) /
                            oeqtest::toneAmplitude(tone.data() + 2000, 2000, 0.45);
        EXPECT_LT(std::fabs(oeqtest::db(gain)), 0.001) << rate;
    }
}

// EQ out the channel is a pure delay of the reported latency, bit for bit, across block
// sizes that make every ring position wrap.
TEST(Channel, EqOutIsInputDelayedByLatency) {
    Setting s = boosted();
    s.on = false;
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        Channel c;
        c.prepare(rate);
        const std::vector<float> x = oeqtest::noise(1500, 2);
        std::vector<float> y = x;
        const int sizes[] = {1, 63, 64, 65, 126, 127, 128, 7, 300};
        int pos = 0;
        for (int i = 0; pos < int(y.size()); ++i) {
            const int n = std::min(sizes[i % 9], int(y.size()) - pos);
            c.process(y.data() + pos, n, s);
            pos += n;
        }
        const int lat = c.latency();
        for (int i = 0; i < int(y.size()); ++i)
            ASSERT_EQ(y[i], i < lat ? 0.0f : x[i - lat]) << rate << " sample " << i;
    }
}

// The first block after activation is fully equalized: the same as the designed sections
// run from the first sample, with no glide and no fade-in.
TEST(Channel, FirstBlockStartsAtSetting) {
    const Setting s = [] {
        Setting t;
        for (double& g : t.gain) g = 1.0;
        return t;
    }();
    Channel c;
    c.prepare(96000);
    const std::vector<float> x = oeqtest::noise(2000, 3);
    const std::vector<float> y = run(c, x, s, 2000);

    oeq::Band b[5];
    oeq::bands(s, b);
    oeq::Biquad q[5];
    for (int k = 0; k < 5; ++k) oeq::design(q[k], b[k], 96000);
    for (int i = 0; i < 2000; ++i) {
        double v = x[i];
        for (oeq::Biquad& f : q) {
            const double out = f.b0 * v + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
            f.x2 = f.x1, f.x1 = v, f.y2 = f.y1, f.y1 = out;
            v = out;
        }
        ASSERT_NEAR(y[i], v, 1e-5 * std::max(1.0, std::fabs(v))) << i;
    }

    Channel d;  // factor 2: the smoothed state starts at the targets as well
    run(d, x, s);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(d.cur[k].db, b[k].gain);
        EXPECT_EQ(d.cur[k].lnFreq, std::log(b[k].freq));
    }
    EXPECT_EQ(d.mix, 1.0);
}

// Shelf → 12 kHz bell crossfades linearly over 20 ms; a switch to 8 kHz during the fade
// waits until it has ended and then fades back to the other section.
TEST(Channel, HighBandCrossfadeAndQueuedSwitch) {
    Setting shelf, bell12, bell8;
    shelf.gain[4] = bell12.gain[4] = bell8.gain[4] = 0.6;
    bell12.high = 1;
    bell8.high = 2;
    Channel c;  // 48 kHz
    float v = 0.1f;
    for (int i = 0; i < 64; ++i) c.process(&v, 1, shelf);

    c.process(&v, 1, bell12);
    EXPECT_EQ(c.xfadeDir, 1);
    EXPECT_EQ(c.xfade, 0.0);  // starts moving on the next sample
    EXPECT_EQ(c.hiBand[1].freq, 12000.0);
    EXPECT_EQ(c.hiBand[1].type, oeq::BELL);

    int ended = -1;
    for (int j = 1; j <= 960 && ended < 0; ++j) {
        c.process(&v, 1, j < 300 ? bell12 : bell8);
        if (c.xfade >= 1.0) {
            ended = j;
        } else {
            ASSERT_NEAR(c.xfade, j / 960.0, 1e-12) << j;
            ASSERT_EQ(c.hiBand[0].type, oeq::HIGH_SHELF) << j;
        }
    }
    EXPECT_EQ(ended, 960);
    // The queued switch starts as soon as the first fade ends.
    EXPECT_EQ(c.xfadeDir, -1);
    EXPECT_EQ(c.hiBand[0].freq, 8000.0);
    EXPECT_EQ(c.hiBand[1].freq, 12000.0);
    for (int j = 1; j < 960; ++j) c.process(&v, 1, bell8);
    EXPECT_GT(c.xfade, 0.0);
    c.process(&v, 1, bell8);
    EXPECT_EQ(c.xfade, 0.0);
    EXPECT_EQ(c.xfadeDir, 0);
}

// The EQ switch blends between the always-running filters and the delayed input along
// t = m²(3 − 2m) over 20 ms, in both directions.
TEST(Channel, EqInOutSmoothstep) {
    const std::vector<float> x = oeqtest::noise(3000, 4);
    Setting in = boosted(), out = boosted();
    out.on = false;
    const int at = 1000;
    for (bool turnOff : {true, false}) {
        SCOPED_TRACE(turnOff ? "in → out" : "out → in");
        Channel wetC, dryC, sw;
        const std::vector<float> wet = run(wetC, x, in), dry = run(dryC, x, out);
        std::vector<float> y = x;
        sw.process(y.data(), at, turnOff ? in : out);
        sw.process(y.data() + at, 3000 - at, turnOff ? out : in);
        for (int i = at; i < 3000; ++i) {
            const double k = std::min(1.0, (i - at + 1) / 960.0);
            const double m = turnOff ? 1.0 - k : k;
            const double t = m * m * (3.0 - 2.0 * m);
            ASSERT_NEAR(y[i], dry[i] + (wet[i] - dry[i]) * t, 1e-6) << i;
        }
        EXPECT_EQ(y[2999], turnOff ? dry[2999] : wet[2999]);
    }
}

double fractionOfWay(double from, double to, double now) { return (now - from) / (to - from); }

// Frequency, Q and gain glide exponentially towards a jump: about 63 % of the way in 20 ms.
TEST(Channel, GlideTimeConstant) {
    struct Row {
        const char* what;
        double rate;
        std::function<void(Setting&)> set;
        int band;
        double Channel::Smoothed::*field;
    };
    const Row rows[] = {
        {"Mid 1 frequency 0 → 10", 96000, [](Setting& s) { s.freq[0] = 1; }, 1, &Channel::Smoothed::lnFreq},
        {"Mid 1 frequency at 48 kHz", 48000, [](Setting& s) { s.freq[0] = 1; }, 1, &Channel::Smoothed::lnFreq},
        {"low selector 0 → 3", 48000, [](Setting& s) { s.low = 3; }, 0, &Channel::Smoothed::lnFreq},
        {"Mid 3 Q 0 → 10", 44100, [](Setting& s) { s.q[2] = 1; }, 3, &Channel::Smoothed::lnQ},
        {"Mid 2 gain 0 → +12 dB", 96000, [](Setting& s) { s.gain[2] = 1; }, 2, &Channel::Smoothed::db},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Setting a;
        a.freq[0] = 0, a.q[2] = 0;
        Setting b = a;
        r.set(b);
        Channel c;
        c.prepare(r.rate);
        std::vector<float> buf(4000, 0.0f);
        // 1600 samples: a whole number of ticks, so one falls on the switch
        c.process(buf.data(), 1600, a);
        const double from = c.cur[r.band].*r.field;
        Channel target;
        target.process(buf.data(), 0, b);
        const double to = target.cur[r.band].*r.field;
        ASSERT_NE(from, to);

        const double alpha = 1.0 - std::exp(-16.0 / (0.02 * c.fsInternal));
        c.process(buf.data(), 1, b);
        EXPECT_NEAR(fractionOfWay(from, to, c.cur[r.band].*r.field), alpha, 1e-12);

        const int n = int(std::lround(0.02 * r.rate));
        c.process(buf.data(), n - 1, b);
        const int perTick = 16 / c.factor;
        const int ticks = (n + perTick - 1) / perTick;
        const double f = fractionOfWay(from, to, c.cur[r.band].*r.field);
        EXPECT_NEAR(f, 1.0 - std::exp(-ticks * 16.0 / (0.02 * c.fsInternal)), 1e-9);
        EXPECT_NEAR(f, 1.0 - std::exp(-1.0), 0.005);
    }
    Channel at96;
    at96.prepare(96000);
    EXPECT_NEAR(1.0 - std::exp(-16.0 / (0.02 * at96.fsInternal)), 0.0082987, 5e-8);
}

// Within 1e-6 of its target a value jumps there; farther away it glides. Once there, it
// stays exactly there and the section is the one designed from the final values.
TEST(Channel, SnapToTarget) {
    const struct {
        double knob;
        bool snapsAtOnce;
    } rows[] = {{1e-8, true}, {2e-7, false}};
    for (const auto& r : rows) {
        Setting a, b;
        b.gain[1] = r.knob;
        const double want = oeq::gainDb(r.knob, b.range);
        Channel c;
        c.prepare(96000);
        float v[16] = {};
        c.process(v, 16, a);
        c.process(v, 1, b);  // a tick falls on this sample
        if (r.snapsAtOnce)
            EXPECT_EQ(c.cur[1].db, want) << r.knob;
        else
            EXPECT_NEAR(c.cur[1].db, (1.0 - std::exp(-16.0 / 1920.0)) * want, 1e-18) << r.knob;
    }

    Setting a, b;
    b.freq[0] = 1, b.q[0] = 0, b.gain[1] = -0.7;
    Channel c;
    c.prepare(96000);
    std::vector<float> buf(96000, 0.0f);
    c.process(buf.data(), 16, a);
    c.process(buf.data(), 96000, b);  // 50 time constants
    oeq::Band want[5];
    oeq::bands(b, want);
    const Channel::Smoothed s = c.cur[1];
    EXPECT_EQ(s.lnFreq, std::log(want[1].freq));
    EXPECT_EQ(s.lnQ, std::log(want[1].q));
    EXPECT_EQ(s.db, want[1].gain);
    oeq::Biquad q;
    oeq::design(q, {std::exp(s.lnFreq), std::exp(s.lnQ), s.db, oeq::BELL}, 96000);
    EXPECT_EQ(c.sec[1].b0, q.b0);
    EXPECT_EQ(c.sec[1].a1, q.a1);
    EXPECT_EQ(c.sec[1].a2, q.a2);
}

// A reset forgets everything heard before: the same as a freshly activated channel.
TEST(Channel, RestartEqualsFreshActivation) {
    for (double rate : {48000.0, 96000.0}) {
        Setting other = boosted();
        other.high = 3;
        Channel used, fresh;
        used.prepare(rate);
        fresh.prepare(rate);
        run(used, oeqtest::noise(777, 5), other, 37);
        used.restart(boosted());
        const std::vector<float> x = oeqtest::noise(900, 6);
        EXPECT_EQ(run(used, x, boosted()), run(fresh, x, boosted())) << rate;
    }
}

}  // namespace

// The channel's own safety net, for callers that hand it a bad sample directly: the block
// keeps its good samples up to the fault, the rest is silence, and the next block starts
// from rest, as after a restart, in a lone channel and in either lane of a pair.
TEST(Channel, NonFiniteOutputStartsTheChannelFromRest) {
    const Setting s = boosted();
    for (int lane : {-1, 0, 1}) {
        SCOPED_TRACE(lane);
        Channel c[2], ref[2];
        for (Channel* ch : {&c[0], &c[1], &ref[0], &ref[1]}) ch->prepare(48000);
        std::vector<float> x[2], clean[2];
        for (int k = 0; k < 2; ++k) {
            x[k] = run(c[k], std::vector<float>(512, 0.3f), s);
            clean[k] = run(ref[k], std::vector<float>(512, 0.3f), s);
        }
        std::vector<float> bad(64, 0.3f), good(64, 0.3f);
        bad[20] = std::nanf("");
        std::vector<float> y[2] = {lane == 1 ? good : bad, lane == 0 ? good : bad};
        if (lane < 0)
            c[0].process(y[0].data(), 64, s);
        else
            Channel::processStereo(c[0], c[1], y[0].data(), y[1].data(), 64, s);
        const int channels = lane < 0 ? 1 : 2;
        for (int k = 0; k < channels; ++k) {
            std::vector<float> want(64, 0.3f);
            ref[k].process(want.data(), 64, s);
            const bool hit = lane < 0 || lane == k;
            for (int i = 0; i < 64; ++i) {
                ASSERT_TRUE(std::isfinite(y[k][i])) << i;
                EXPECT_EQ(y[k][i], hit && i >= 20 ? 0.0f : want[i]) << k << " " << i;
            }
            if (hit) ref[k].restart(s);
            std::vector<float> next(128, 0.3f), nextRef(128, 0.3f);
            c[k].process(next.data(), 128, s);
            ref[k].process(nextRef.data(), 128, s);
            EXPECT_EQ(next, nextRef) << k;
        }
    }
}
