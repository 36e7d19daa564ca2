#include "dsp/fir_design.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/bands.h"

namespace oeq {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TAPER = 0.3;  // the share of each half of the window that falls
// Below SMOOTH_TOP the magnitude is continued smoothly, and below SMOOTH_BOTTOM it is constant.
constexpr double SMOOTH_TOP = 10.0;
constexpr double SMOOTH_BOTTOM = 5.0;

// One band's squared analog magnitude at f, as the response curves have it: the bell
// (G²·X + I)/(X + I), the shelf (1 + G·Ω²)/(1 + Ω²/G), and a cut the reciprocal of its boost.
struct BandPower {
    bool bell, cut;
    double invFreq, invQ2, g, g2;

    explicit BandPower(const Band& b)
        : bell(b.type == BELL), cut(b.gain < 0.0), invFreq(1.0 / b.freq), invQ2(1.0 / (b.q * b.q)),
          g(std::pow(10.0, std::fabs(b.gain) / 20.0)), g2(g * g) {}

    double at(double f) const {
        const double w = f * invFreq, w2 = w * w;
        double num, den;
        if (bell) {
            const double x = w2 * invQ2, d = 1.0 - w2, i = d * d;
            num = g2 * x + i;
            den = x + i;
        } else {
            num = 1.0 + g * w2;
            den = 1.0 + w2 / g;
        }
        return cut ? den / num : num / den;
    }
};

double logMagnitude(const Band* b, double f) {
    double p = 1.0;
    for (int i = 0; i < BAND_COUNT; ++i)
        if (b[i].gain != 0.0) p *= BandPower(b[i]).at(f);
    return 0.5 * std::log(p);
}

}  // namespace

bool sameKernel(const Setting& a, const Setting& b) {
    // Bit for bit, so that a knob that is not a number still equals itself and asks for no
    // new kernel.
    return std::memcmp(a.gain, b.gain, sizeof a.gain) == 0 && std::memcmp(a.q, b.q, sizeof a.q) == 0 &&
           std::memcmp(a.freq, b.freq, sizeof a.freq) == 0 && a.low == b.low && a.high == b.high &&
           a.range == b.range;
}

void FirDesigner::prepare(const FirPlan& plan) {
    plan_ = plan;
    inverse_.prepare(plan.designSize);
    int largest = 0;
    for (int l = 0; l < plan.levels; ++l) {
        level_[l].prepare(2 * plan.level[l].block);
        largest = std::max(largest, plan.level[l].block);
    }
    power_.assign(plan.designSize / 2 + 1, 1.0);
    bins_.assign(std::max(plan.designSize / 2, largest) + 1, Bin{0.0f, 0.0f});
    impulse_.assign(plan.designSize, 0.0f);
    taps_.assign(plan.padded, 0.0f);
    block_.assign(2 * largest, 0.0f);

    const int m = plan.latency;
    window_.resize(m + 1);
    for (int i = 0; i <= m; ++i) {
        const double u = double(i) / (m + 1);
        const double x = (u - (1.0 - TAPER)) / TAPER;
        window_[i] = static_cast<float>(x <= 0.0 ? 1.0 : 0.5 * (1.0 + std::cos(PI * x)));
    }
}

void FirDesigner::design(const Setting& s, FirKernel& k) {
    Band b[BAND_COUNT];
    bands(s, b);
    const int half = plan_.designSize / 2;
    const double df = plan_.rate / plan_.designSize;
    const int smooth = std::min(half + 1, static_cast<int>(std::ceil(SMOOTH_TOP / df)));

    // Band by band over the grid, so each pass is one plain loop the compiler vectorises.
    std::fill(power_.begin(), power_.end(), 1.0);
    for (const Band& band : b) {
        if (band.gain == 0.0) continue;
        const BandPower p(band);
        double* pw = power_.data();
        for (int i = smooth; i <= half; ++i) pw[i] *= p.at(i * df);
    }
    for (int i = smooth; i <= half; ++i) bins_[i] = Bin{static_cast<float>(std::sqrt(power_[i])), 0.0f};

    // The smooth continuation: a cubic in log-magnitude that meets the response at SMOOTH_TOP with
    // its slope and is flat at SMOOTH_BOTTOM.
    const double top = logMagnitude(b, SMOOTH_TOP);
    const double delta = 1e-3;
    const double slope = (logMagnitude(b, SMOOTH_TOP + delta) - logMagnitude(b, SMOOTH_TOP - delta)) / (2.0 * delta);
    const double span = SMOOTH_TOP - SMOOTH_BOTTOM;
    const double floor = top - 0.5 * slope * span;
    for (int i = 0; i < smooth; ++i) {
        const double t = std::max(0.0, (i * df - SMOOTH_BOTTOM) / span);
        const double t2 = t * t, t3 = t2 * t;
        const double v = (2 * t3 - 3 * t2 + 1) * floor + (3 * t2 - 2 * t3) * top + (t3 - t2) * span * slope;
        bins_[i] = Bin{static_cast<float>(std::exp(v)), 0.0f};
    }

    // The zero-phase response: real and even, so one half of it (kept from the positive times)
    // mirrored about the centre gives a kernel symmetric to the last bit.
    inverse_.inverse(bins_.data(), impulse_.data());
    const int m = plan_.latency;
    const float scale = 1.0f / static_cast<float>(plan_.designSize);
    std::fill(taps_.begin(), taps_.end(), 0.0f);
    for (int i = 0; i <= m; ++i) taps_[m + i] = taps_[m - i] = window_[i] * (impulse_[i] * scale);
    load(taps_.data(), k);
}

void FirDesigner::load(const float* taps, FirKernel& k) {
    if (taps != taps_.data()) std::copy(taps, taps + plan_.padded, taps_.begin());
    for (int i = 0; i < FIR_HEAD; ++i) k.head[i] = taps_[FIR_HEAD - 1 - i];
    for (int l = 0; l < plan_.levels; ++l) {
        const FirLevel& lv = plan_.level[l];
        const float scale = 1.0f / static_cast<float>(2 * lv.block);
        std::fill(block_.begin() + lv.block, block_.begin() + 2 * lv.block, 0.0f);
        for (int p = 0; p < lv.parts; ++p) {
            const float* src = taps_.data() + lv.offset + p * lv.block;
            std::copy(src, src + lv.block, block_.begin());
            level_[l].forward(block_.data(), bins_.data());
            float* re = k.re[l].data() + size_t(p) * lv.stride;
            float* im = k.im[l].data() + size_t(p) * lv.stride;
            for (int i = 0; i < lv.bins; ++i) {
                re[i] = bins_[i].re * scale;
                im[i] = bins_[i].im * scale;
            }
        }
    }
}

}  // namespace oeq
