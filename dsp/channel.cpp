#include "dsp/channel.h"

#include <cmath>

#include "dsp/design.h"

namespace oeq {
namespace {

constexpr double GLIDE_SECONDS = 0.02;  // smoothing time constant, crossfade and EQ in/out ramp
constexpr int TICK = 16;                // internal-rate samples per smoothing tick
constexpr double SNAP = 1e-6;           // closer than this a value jumps to its target

// Direct form I keeps its state in the input and output histories, so redesigning the
// coefficients mid-stream never disturbs the state's meaning.
inline double run(Biquad& q, double x) {
    const double y = q.b0 * x + q.b1 * q.x1 + q.b2 * q.x2 - q.a1 * q.y1 - q.a2 * q.y2;
    q.x2 = q.x1;
    q.x1 = x;
    q.y2 = q.y1;
    q.y1 = y;
    return y;
}

inline void clearMemory(Biquad& q) { q.x1 = q.x2 = q.y1 = q.y2 = 0.0; }

inline Channel::Smoothed smoothedOf(const Band& b) {
    Channel::Smoothed v;
    v.lnFreq = std::log(b.freq);
    v.lnQ = std::log(b.q);
    v.db = b.gain;
    return v;
}

// The ring position moves downwards, so the newest sample is always first.
inline int below(int pos) { return pos == 0 ? HALFBAND_TAPS - 1 : pos - 1; }

}  // namespace

void Channel::prepare(double rate) {
    fs_ = rate;
    factor_ = rate < 80000.0 ? 2 : 1;
    fsInternal_ = factor_ * rate;
    for (double& v : up_) v = 0.0;
    for (double& v : down_) v = 0.0;
    for (double& v : dry_) v = 0.0;
    for (Biquad& q : sec_) clearMemory(q);
    for (Biquad& q : hi_) clearMemory(q);
    upPos_ = downPos_ = dryPos_ = 0;
    countdown_ = 0;
    ready_ = false;
}

void Channel::restart(const Setting& s) {
    clearRunningState();
    initialise(s);
}

void Channel::clearRunningState() {
    for (Biquad& q : sec_) clearMemory(q);
    for (Biquad& q : hi_) clearMemory(q);
    // Positions stay where they are: with every entry zero that is harmless.
    for (double& v : up_) v = 0.0;
    for (double& v : down_) v = 0.0;
    for (double& v : dry_) v = 0.0;
}

void Channel::designSection(int b) {
    Band band;
    band.freq = std::exp(cur_[b].lnFreq);
    band.q = std::exp(cur_[b].lnQ);
    band.gain = cur_[b].db;
    band.type = BELL;
    design(sec_[b], band, fsInternal_);
}

// The high band's gain is smoothed like any knob; only its type and frequency switch.
void Channel::designHigh(int k) {
    Band band = hiBand_[k];
    band.gain = cur_[4].db;
    design(hi_[k], band, fsInternal_);
}

void Channel::initialise(const Setting& s) {
    Band b[BAND_COUNT];
    bands(s, b);
    for (int i = 0; i < BAND_COUNT; ++i) cur_[i] = smoothedOf(b[i]);
    hiBand_[0] = hiBand_[1] = b[4];
    xfade_ = 0.0;
    // xfadeDir_ is left alone: a fade under way runs on between two identical sections
    // and ends as usual.
    mix_ = s.on ? 1.0 : 0.0;
    for (int i = 0; i < 4; ++i) designSection(i);
    designHigh(0);
    designHigh(1);
    ready_ = true;
}

void Channel::glide(const Smoothed* tgt, double alpha) {
    for (int b = 0; b < BAND_COUNT; ++b) {
        double* v[3] = {&cur_[b].lnFreq, &cur_[b].lnQ, &cur_[b].db};
        const double t[3] = {tgt[b].lnFreq, tgt[b].lnQ, tgt[b].db};
        bool changed = false;
        for (int j = 0; j < 3; ++j) {
            if (t[j] != *v[j]) {  // also true for NaN
                *v[j] = std::fabs(t[j] - *v[j]) < SNAP ? t[j] : *v[j] + alpha * (t[j] - *v[j]);
                changed = true;
            }
        }
        if (!changed) continue;
        if (b < 4) {
            designSection(b);
        } else {
            designHigh(0);
            designHigh(1);
        }
    }
}

double Channel::chain(double v) {
    for (Biquad& q : sec_) v = run(q, v);
    // Both high sections run on every sample, so the faded-out one is already settled
    // when a crossfade brings it in.
    const double yA = run(hi_[0], v);
    const double yB = run(hi_[1], v);
    if (xfade_ <= 0.0) return yA;
    if (xfade_ >= 1.0) return yB;
    return yA + (yB - yA) * xfade_;
}

void Channel::process(float* buf, int n, const Setting& s) {
    if (!ready_) initialise(s);

    Band target[BAND_COUNT];
    bands(s, target);
    Smoothed tgt[BAND_COUNT];
    for (int b = 0; b < BAND_COUNT; ++b) tgt[b] = smoothedOf(target[b]);
    const Band& hiTarget = target[4];

    // Per tick the remaining distance shrinks by exp(−16 / (0.02·fsInternal)): by e in 20 ms.
    const double alpha = 1.0 - std::exp(-double(TICK) / (GLIDE_SECONDS * fsInternal_));
    const double step = 1.0 / (GLIDE_SECONDS * fs_);
    const double mixTarget = s.on ? 1.0 : 0.0;
    const double* h = halfband().data();

    if (n <= 0) return;
    for (int i = 0; i < n; ++i) {
        if (countdown_ <= 0) {
            countdown_ = TICK / factor_ - 1;
            glide(tgt, alpha);
        } else {
            --countdown_;
        }

        if (xfadeDir_ != 0) {
            const double p = xfade_ + xfadeDir_ * step;
            if (p >= 1.0) {
                xfade_ = 1.0;
                if (xfadeDir_ == 1) xfadeDir_ = 0;
            } else if (p <= 0.0) {
                xfade_ = 0.0;
                if (xfadeDir_ == -1) xfadeDir_ = 0;
            } else {
                xfade_ = p;
            }
        }
        // A switch that arrives during a fade waits for it to end, so the old section is
        // never replaced while it is still audible.
        if (xfadeDir_ == 0) {
            const int a = xfade_ >= 1.0 ? 1 : 0;
            const Band& act = hiBand_[a];
            if (hiTarget.freq != act.freq || hiTarget.q != act.q || hiTarget.type != act.type) {
                const int o = 1 - a;
                hiBand_[o] = hiTarget;
                designHigh(o);
                xfadeDir_ = xfade_ < 1.0 ? 1 : -1;
            }
        }

        const double x = buf[i];
        double wet, dry;
        if (factor_ == 2) {
            // Polyphase interpolation: the even taps make the first internal sample, the
            // odd taps the second; ×2 restores the level lost to the inserted zeros.
            upPos_ = below(upPos_);
            up_[upPos_] = up_[upPos_ + RING] = x;
            const double* u = up_ + upPos_;
            double e = 0.0, o = 0.0;
            for (int m = 0; m <= 63; ++m) e += h[2 * m] * u[m];
            for (int m = 0; m <= 62; ++m) o += h[2 * m + 1] * u[m];
            const double s0 = chain(2.0 * e);
            const double s1 = chain(2.0 * o);

            // Decimation keeps every other filtered sample: s0 is the newest input of this
            // output, s1 only enters later ones.
            downPos_ = below(downPos_);
            down_[downPos_] = down_[downPos_ + RING] = s0;
            const double* d = down_ + downPos_;
            double y = 0.0;
            for (int k = 0; k < RING; ++k) y += h[k] * d[k];
            downPos_ = below(downPos_);
            down_[downPos_] = down_[downPos_ + RING] = s1;
            wet = y;

            // The dry path is delayed by the oversampler's latency so that the in/out blend
            // never jumps in time.
            dry_[dryPos_] = x;
            if (dryPos_ < DRY - 1) {
                dry = dry_[dryPos_ + 1];
                ++dryPos_;
            } else {
                dry = dry_[0];
                dryPos_ = 0;
            }
        } else {
            wet = chain(x);
            dry = x;
        }

        if (mix_ != mixTarget) {
            if (mix_ < mixTarget) {
                mix_ += step;
                if (mix_ > mixTarget) mix_ = mixTarget;
            } else {
                mix_ -= step;
                if (mix_ < mixTarget) mix_ = mixTarget;
            }
        }
        // Smoothstep: the blend starts and ends without a kink.
        const double t = mix_ * mix_ * (3.0 - 2.0 * mix_);
        const double out = t >= 1.0 ? wet : t <= 0.0 ? dry : dry + (wet - dry) * t;
        buf[i] = static_cast<float>(out);
    }
}

}  // namespace oeq
