// The partitioned convolver against direct convolution: any run lengths, both partition
// layouts, kernels installed in the middle of a block, the delayed dry signal and reset.
#include "dsp/convolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "dsp/fir_design.h"
#include "tests/dsp/dsp_test_util.h"

namespace {

using oeq::Convolver;
using oeq::FirKernel;
using oeq::FirPlan;

// A kernel of decaying noise over the whole plan, so every partition and the head matter.
std::vector<float> noiseKernel(const FirPlan& plan, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> h(plan.padded, 0.0f);
    for (int i = 0; i < plan.length; ++i) h[i] = d(rng) * std::exp(-3.0f * i / plan.length);
    return h;
}

FirKernel loaded(oeq::FirDesigner& d, const std::vector<float>& taps) {
    FirKernel k;
    k.allocate(d.plan());
    d.load(taps.data(), k);
    return k;
}

double direct(const std::vector<float>& h, const std::vector<float>& x, int n, int from = 0) {
    double s = 0.0;
    for (int m = 0; m < int(h.size()) && m <= n - from; ++m) s += double(h[m]) * x[n - m];
    return s;
}

// Small plans (8 kHz) keep direct convolution cheap; the layouts are those of the real rates:
// one level of 256-tap partitions, and a second level of 1024 or 2048 after it.
struct Layout {
    const char* name;
    FirPlan plan;
};
std::vector<Layout> layouts() {
    return {{"one level", oeq::firPlan(8000)},
            {"two levels, 1024", oeq::firPlan(8000, 1024)},
            {"two levels, 2048", oeq::firPlan(8000, 2048)}};
}

// Runs x through c in runs of random length (1 … room), slot 0 only.
std::vector<float> runAll(Convolver& c, const FirKernel& k, const std::vector<float>& x, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<float> y(x.size()), scratch(oeq::FIR_CHUNK), unused(oeq::FIR_CHUNK);
    const FirKernel* ks[2] = {&k, nullptr};
    float* outs[2] = {scratch.data(), unused.data()};
    for (int done = 0; done < int(x.size());) {
        const int n = std::min({int(x.size()) - done, c.room(), 1 + int(rng() % 300)});
        c.process(x.data() + done, n, ks, outs);
        std::copy(scratch.begin(), scratch.begin() + n, y.begin() + done);
        done += n;
    }
    return y;
}

TEST(Convolver, MatchesDirectConvolutionForEveryLayout) {
    for (const Layout& l : layouts()) {
        SCOPED_TRACE(l.name);
        oeq::FirDesigner d;
        d.prepare(l.plan);
        const std::vector<float> h = noiseKernel(l.plan, 1);
        const FirKernel k = loaded(d, h);
        Convolver c;
        c.prepare(l.plan);
        const std::vector<float> x = oeqtest::noise(2 * l.plan.padded + 777, 2);
        const std::vector<float> y = runAll(c, k, x, 3);
        double worst = 0.0;
        for (int n = 0; n < int(x.size()); n += 7) worst = std::max(worst, std::fabs(y[n] - direct(h, x, n)));
        // Sums of a few thousand float products of size ~0.1 each, through float FFTs.
        EXPECT_LT(worst, 2e-4);
        // The dry signal is the input, exactly, the latency later.
        const float* dry = c.delayed(1);
        EXPECT_EQ(dry[0], x[x.size() - 1 - l.plan.latency]);
    }
}

// A kernel installed in the middle of a block plays whole from the next sample on: its output
// is the convolution of the entire input history with it, not only of what comes after.
TEST(Convolver, InstalledKernelIsWholeAtOnce) {
    for (const Layout& l : layouts()) {
        SCOPED_TRACE(l.name);
        oeq::FirDesigner d;
        d.prepare(l.plan);
        const std::vector<float> a = noiseKernel(l.plan, 4), b = noiseKernel(l.plan, 5);
        const FirKernel ka = loaded(d, a), kb = loaded(d, b);
        Convolver c;
        c.prepare(l.plan);
        const std::vector<float> x = oeqtest::noise(l.plan.padded + 3000, 6);
        // Up to an odd sample, inside blocks of every level.
        const int split = l.plan.padded + 1001;
        std::vector<float> unused(x.size());
        std::vector<float> ya(oeq::FIR_CHUNK), yb(oeq::FIR_CHUNK);
        int done = 0;
        const FirKernel* only[2] = {&ka, nullptr};
        float* outs[2] = {ya.data(), yb.data()};
        while (done < split) {
            const int n = std::min(split - done, c.room());
            c.process(x.data() + done, n, only, outs);
            done += n;
        }
        c.install(1, kb);
        const FirKernel* both[2] = {&ka, &kb};
        double worstA = 0.0, worstB = 0.0;
        while (done < int(x.size())) {
            const int n = std::min(int(x.size()) - done, c.room());
            c.process(x.data() + done, n, both, outs);
            for (int i = 0; i < n; ++i) {
                worstA = std::max(worstA, std::fabs(ya[i] - direct(a, x, done + i)));
                worstB = std::max(worstB, std::fabs(yb[i] - direct(b, x, done + i)));
            }
            done += n;
        }
        EXPECT_LT(worstA, 2e-4);
        EXPECT_LT(worstB, 2e-4);
    }
}

TEST(Convolver, ResetForgetsTheHistory) {
    const FirPlan plan = oeq::firPlan(8000, 1024);
    oeq::FirDesigner d;
    d.prepare(plan);
    const std::vector<float> h = noiseKernel(plan, 7);
    const FirKernel k = loaded(d, h);
    Convolver c;
    c.prepare(plan);
    runAll(c, k, oeqtest::noise(1500, 8), 9);  // leaves the boundaries mid-block
    c.reset();
    const std::vector<float> x = oeqtest::noise(plan.padded + 500, 10);
    const std::vector<float> y = runAll(c, k, x, 11);
    double worst = 0.0;
    for (int n = 0; n < int(x.size()); n += 5) worst = std::max(worst, std::fabs(y[n] - direct(h, x, n)));
    EXPECT_LT(worst, 2e-4);
    EXPECT_EQ(c.delayed(1)[0], x[x.size() - 1 - plan.latency]);
}

}  // namespace
