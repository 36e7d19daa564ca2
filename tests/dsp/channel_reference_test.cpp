// oeq::Channel against its literal twin, in every instruction-set variant this processor
// can run: the stereo pair in lanes, the chunked oversampler, the run-length control path
// and the shared designs must reproduce the plain per-sample transcription.
//
// The section design is held apart. The plain design's least-squares fit is so
// ill-conditioned for low bells that moving its own fit grid by one ulp moves a gliding
// channel's output by up to 2e-3 (new coefficients every tick, amplified by the
// low-frequency recursions), so the per-sample path is compared with the designs shared,
// tightly; the designs are compared with the plain design in design_test.cpp; and the
// whole channel is compared with the wholly plain twin where nothing glides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "dsp/channel.h"
#include "dsp/simd.h"
#include "tests/dsp/dsp_test_util.h"
#include "tests/dsp/reference_channel.h"

namespace {

using oeq::Channel;
using oeq::Isa;
using oeq::Setting;
using oeqtest::IsaScope;
using oeqtest::nameOf;
using oeqtest::ReferenceChannel;
using oeqtest::variants;

// The library's own section design (in the variant in force), for a twin that should
// differ from the channel in nothing but the per-sample path.
void libraryDesign(oeq::Biquad& q, const oeq::Band& b, double fs) {
    static std::map<double, oeq::Designer> byRate;
    auto it = byRate.find(fs);
    if (it == byRate.end()) {
        it = byRate.emplace(fs, oeq::Designer{}).first;
        it->second.prepare(fs);
    }
    it->second.design(q, b);
}

Setting randomSetting(std::mt19937& rng) {
    std::uniform_real_distribution<double> knob(-1.1, 1.1), pos(-0.1, 1.1);
    std::uniform_int_distribution<int> sel(-1, 4);
    Setting s;
    for (double& g : s.gain) g = knob(rng);
    for (double& q : s.q) q = pos(rng);
    for (double& f : s.freq) f = pos(rng);
    s.low = sel(rng);
    s.high = sel(rng);
    s.range = sel(rng) - 1;
    s.on = rng() % 4 != 0;
    return s;
}

// What happens to the setting, the pair and the layout before a block: knobs held, nudged
// (a glide that keeps going), jumped; the switches that crossfade and fade; resets; and
// runs of mono blocks, after which the two channels are no longer in step.
struct Script {
    std::mt19937 rng;
    Setting s;
    bool mono = false;

    explicit Script(unsigned seed) : rng(seed), s(randomSetting(rng)) {}

    void next(Channel* fast, ReferenceChannel* ref) {
        std::uniform_real_distribution<double> step(-0.06, 0.06);
        const int roll = static_cast<int>(rng() % 100);
        if (roll < 25) {
            double* knobs[11] = {&s.gain[0], &s.gain[1], &s.gain[2], &s.gain[3], &s.gain[4], &s.q[0],
                                 &s.q[1],    &s.q[2],    &s.freq[0], &s.freq[1], &s.freq[2]};
            *knobs[rng() % 11] += step(rng);
        } else if (roll < 35) {
            s = randomSetting(rng);
        } else if (roll < 43) {
            s.high = static_cast<int>(rng() % 5) - 1;
        } else if (roll < 48) {
            s.low = static_cast<int>(rng() % 5) - 1;
        } else if (roll < 55) {
            s.on = !s.on;
        } else if (roll < 58) {
            for (int c = 0; c < 2; ++c) {
                fast[c].restart(s);
                ref[c].restart(s);
            }
        } else if (roll < 59) {
            fast[1].restart(s);  // only one of the pair: apart until the next reset
            ref[1].restart(s);
        }
        if (rng() % 10 == 0) mono = !mono;
    }
};

constexpr int GUARD = 16;
constexpr float SENTINEL = 1234.5f;

// A block with guard zones on both sides that catch writes past either end.
struct Buffer {
    std::vector<float> v;
    Buffer(int n, std::mt19937& rng) : v(n + 2 * GUARD, SENTINEL) {
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        for (int i = 0; i < n; ++i) v[GUARD + i] = sample(rng);
    }
    float* data() { return v.data() + GUARD; }
    bool guardsIntact(int n) const {
        for (int i = 0; i < GUARD; ++i) {
            if (v[i] != SENTINEL || v[GUARD + n + i] != SENTINEL) return false;
        }
        return true;
    }
};

// The control path is the same scalar arithmetic in both, so it must agree exactly.
void expectSameControl(const Channel& f, const ReferenceChannel& r) {
    for (int b = 0; b < oeq::BAND_COUNT; ++b) {
        ASSERT_EQ(f.cur[b].lnFreq, r.cur[b].lnFreq) << "band " << b;
        ASSERT_EQ(f.cur[b].lnQ, r.cur[b].lnQ) << "band " << b;
        ASSERT_EQ(f.cur[b].db, r.cur[b].db) << "band " << b;
    }
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(f.hiBand[k].freq, r.hiBand[k].freq);
        ASSERT_EQ(f.hiBand[k].type, r.hiBand[k].type);
    }
    ASSERT_EQ(f.xfade, r.xfade);
    ASSERT_EQ(f.xfadeDir, r.xfadeDir);
    ASSERT_EQ(f.mix, r.mix);
    ASSERT_EQ(f.countdown, r.countdown);
    ASSERT_EQ(f.ready, r.ready);
}

struct Deviation {
    double worst = 0.0;
    int block = -1, sample = -1;
};

// Runs the script through a pair and its twins: every block length from 0 to 200, then a
// few that span several of the channel's internal chunks. Returns the largest deviation
// relative to max(1, |twin|).
Deviation runScript(double rate, unsigned seed, ReferenceChannel::DesignFn design) {
    Channel fast[2];
    ReferenceChannel ref[2];
    for (int c = 0; c < 2; ++c) {
        fast[c].prepare(rate);
        ref[c].prepare(rate);
        ref[c].design = design;
    }
    Script script(seed);
    std::vector<int> sizes;
    for (int n = 0; n <= 200; ++n) sizes.push_back(n);
    for (int n : {257, 640, 1031, 64, 65, 128}) sizes.push_back(n);

    Deviation d;
    for (int blk = 0; blk < static_cast<int>(sizes.size()); ++blk) {
        const int n = sizes[blk];
        script.next(fast, ref);
        Buffer l(n, script.rng), r(n, script.rng);
        Buffer lt = l, rt = r;
        if (script.mono) {
            fast[0].process(l.data(), n, script.s);
            ref[0].process(lt.data(), n, script.s);
        } else {
            Channel::processStereo(fast[0], fast[1], l.data(), r.data(), n, script.s);
            ref[0].process(lt.data(), n, script.s);
            ref[1].process(rt.data(), n, script.s);
        }
        EXPECT_TRUE(l.guardsIntact(n) && r.guardsIntact(n)) << "block " << blk;
        EXPECT_FALSE(script.mono && r.v != rt.v) << "a mono block touched the right channel, block " << blk;
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(c == 0 ? "left" : "right");
            expectSameControl(fast[c], ref[c]);
        }
        for (const auto& [got, want] : {std::make_pair(&l, &lt), std::make_pair(&r, &rt)}) {
            for (int i = 0; i < n; ++i) {
                const double w = want->data()[i];
                const double e = std::fabs(got->data()[i] - w) / std::max(1.0, std::fabs(w));
                if (e > d.worst) d = {e, blk, i};
            }
        }
    }
    return d;
}

constexpr double RATES[] = {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0};

// The per-sample path: given the same section designs, the fast channel stays within 1e-6
// of the plain transcription (absolute up to 1, relative above) — rounding of reassociated
// sums and fused multiply-adds, and the odd half-band taps below 1e-16 that it skips.
TEST(ChannelReference, MatchesLiteralTwinWithTheSameDesigns) {
    for (Isa isa : variants()) {
        IsaScope forced(isa);
        for (double rate : RATES) {
            SCOPED_TRACE(testing::Message() << nameOf(isa) << " at " << rate << " Hz");
            const Deviation d = runScript(rate, static_cast<unsigned>(rate) + 7, libraryDesign);
            EXPECT_LT(d.worst, 1e-6) << "block " << d.block << " sample " << d.sample;
        }
    }
}

// At rest the whole fast channel, designs included, follows the wholly plain twin: within
// 2e-5 (absolute up to 1, relative above), which is the designs' 1e-4 dB at most.
TEST(ChannelReference, AtRestMatchesWhollyLiteralTwin) {
    for (Isa isa : variants()) {
        IsaScope forced(isa);
        for (double rate : RATES) {
            SCOPED_TRACE(testing::Message() << nameOf(isa) << " at " << rate << " Hz");
            std::mt19937 rng(static_cast<unsigned>(rate) + 11);
            for (int trial = 0; trial < 40; ++trial) {
                const Setting s = randomSetting(rng);
                Channel fast[2];
                ReferenceChannel ref[2];
                for (int c = 0; c < 2; ++c) {
                    fast[c].prepare(rate);
                    ref[c].prepare(rate);
                }
                for (int blk = 0; blk < 3; ++blk) {
                    Buffer l(300, rng), r(300, rng);
                    Buffer lt = l, rt = r;
                    Channel::processStereo(fast[0], fast[1], l.data(), r.data(), 300, s);
                    ref[0].process(lt.data(), 300, s);
                    ref[1].process(rt.data(), 300, s);
                    for (int i = 0; i < 300; ++i) {
                        ASSERT_NEAR(l.data()[i], lt.data()[i], 2e-5 * std::max(1.0f, std::fabs(lt.data()[i])));
                        ASSERT_NEAR(r.data()[i], rt.data()[i], 2e-5 * std::max(1.0f, std::fabs(rt.data()[i])));
                    }
                }
            }
        }
    }
}

}  // namespace
