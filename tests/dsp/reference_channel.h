// A plain, literal transcription of the channel's per-sample path, kept as the yardstick
// for any faster oeq::Channel: no shortcuts, one statement per step, growable delay lines,
// public fields. It shares only the band set-up and the half-band kernel, which have tests
// of their own. It designs its sections with the literal twin of the section design, or
// with whatever design a test plugs in.
#pragma once

#include <cmath>
#include <vector>

#include "dsp/bands.h"
#include "dsp/halfband.h"
#include "dsp/setting.h"
#include "tests/dsp/reference_design.h"

namespace oeqtest {

struct ReferenceChannel {
    using DesignFn = void (*)(oeq::Biquad&, const oeq::Band&, double fs);

    struct Cur {
        double lnFreq = 0, lnQ = 0, db = 0;
    };

    double fs = 48000;
    double fsInternal = 96000;
    int factor = 2;
    oeq::Biquad sec[4];
    std::vector<double> up = std::vector<double>(254, 0.0);
    std::vector<double> down = std::vector<double>(254, 0.0);
    std::vector<double> dry = std::vector<double>(64, 0.0);
    int upPos = 0, downPos = 0, dryPos = 0;
    Cur cur[5];
    bool ready = false;
    oeq::Biquad hi[2];
    oeq::Band hiBand[2];
    double xfade = 0;
    int xfadeDir = 0;
    double mix = 1;
    int countdown = 0;
    DesignFn design = referenceDesign;

    static double step(oeq::Biquad& q, double x) {
        double y = q.b0 * x + q.b1 * q.x1 + q.b2 * q.x2 - q.a1 * q.y1 - q.a2 * q.y2;
        q.x2 = q.x1;
        q.x1 = x;
        q.y2 = q.y1;
        q.y1 = y;
        return y;
    }

    static void clear(oeq::Biquad& q) { q.x1 = q.x2 = q.y1 = q.y2 = 0; }

    void prepare(double rate) {
        fs = rate;
        // Plain rates below 80 kHz run the chain at twice the rate, so 48000 gives fsInternal
        // 96000, while 96000 runs at factor 1 with no resampling.
        factor = rate < 80000 ? 2 : 1;
        fsInternal = factor * rate;
        up.assign(254, 0.0);
        down.assign(254, 0.0);
        // At factor 2 the dry ring delays the input by 63 host samples, the two 127-tap half-band
        // filters' 63 internal samples each. At factor 1 the one-slot ring is never read.
        dry.assign(factor == 2 ? 64 : 1, 0.0);
        for (int k = 0; k < 4; ++k) clear(sec[k]);
        for (int k = 0; k < 2; ++k) clear(hi[k]);
        upPos = downPos = dryPos = 0;
        countdown = 0;
        ready = false;
    }

    void designSec(int b) {
        oeq::Band band;
        band.freq = std::exp(cur[b].lnFreq);
        band.q = std::exp(cur[b].lnQ);
        band.gain = cur[b].db;
        band.type = 0;
        design(sec[b], band, fsInternal);
    }

    void designHi(int k) {
        oeq::Band band = hiBand[k];
        // Frequency, Q and type come from the copy's own hiBand and change only through a
        // crossfade, but the gain follows the smoothed cur[4].db.
        band.gain = cur[4].db;
        design(hi[k], band, fsInternal);
    }

    void init(const oeq::Setting& s) {
        oeq::Band b[5];
        oeq::bands(s, b);
        for (int i = 0; i < 5; ++i) {
            cur[i].lnFreq = std::log(b[i].freq);
            cur[i].lnQ = std::log(b[i].q);
            cur[i].db = b[i].gain;
        }
        hiBand[0] = b[4];
        hiBand[1] = b[4];
        xfade = 0;
        // Mix starts at its target, so the first block after init does not ramp the EQ in or out.
        mix = s.on ? 1 : 0;
        for (int i = 0; i < 4; ++i) designSec(i);
        designHi(0);
        designHi(1);
        ready = true;
    }

    // Unlike prepare, restart also re-reads the setting and snaps every smoothed value to it.
    void restart(const oeq::Setting& s) {
        for (int k = 0; k < 4; ++k) clear(sec[k]);
        for (int k = 0; k < 2; ++k) clear(hi[k]);
        for (double& v : up) v = 0;
        for (double& v : down) v = 0;
        for (double& v : dry) v = 0;
        init(s);
    }

    double chainC(double v) {
        double u = step(sec[0], v);
        u = step(sec[1], u);
        u = step(sec[2], u);
        u = step(sec[3], u);
        double yA = step(hi[0], u);
        double yB = step(hi[1], u);
        if (xfade <= 0) return yA;
        if (xfade >= 1) return yB;
        return yA + (yB - yA) * xfade;
    }

    static void approach(double& v, double t, double alpha, bool& changed) {
        // A NaN on either side makes the values unequal, so the value still steps and the section
        // is redesigned.
        if (t != v || std::isnan(t) || std::isnan(v)) {
            // Steps within 1e-6 snap exactly onto the target, so a steady setting stops triggering
            // redesigns.
            if (std::fabs(t - v) < 1e-6)
                v = t;
            else
                v = v + alpha * (t - v);
            changed = true;
        }
    }

    void process(float* buf, int n, const oeq::Setting& s) {
        if (!ready) init(s);
        oeq::Band tb[5];
        oeq::bands(s, tb);
        Cur tgt[5];
        for (int b = 0; b < 5; ++b) {
            tgt[b].lnFreq = std::log(tb[b].freq);
            tgt[b].lnQ = std::log(tb[b].q);
            tgt[b].db = tb[b].gain;
        }
        const oeq::Band hiTarget = tb[4];
        // One smoothing tick per 16 internal samples with a 20 ms time constant: at 96000 Hz alpha
        // = 1 − e^(−16/1920) ≈ 0.0083 per tick.
        const double alpha = 1 - std::exp(-16 / (0.02 * fsInternal));
        // A 20 ms linear ramp counted in host samples, 960 steps at 48 kHz, shared by the
        // crossfade and the EQ in/out mix.
        const double rampStep = 1 / (0.02 * fs);
        const double eqTarget = s.on ? 1 : 0;
        const std::vector<double>& h = oeq::halfband();
        // This check comes after init, so an empty first block still leaves the channel ready.
        if (n <= 0) return;

        for (int i = 0; i < n; ++i) {
            // 1. smoothing tick
            if (countdown <= 0) {
                // 16/factor host samples per tick is 16 internal samples either way, so at factor
                // 2 a tick falls every 8 host samples.
                countdown = 16 / factor - 1;
                for (int b = 0; b < 5; ++b) {
                    bool changed = false;
                    approach(cur[b].lnFreq, tgt[b].lnFreq, alpha, changed);
                    approach(cur[b].lnQ, tgt[b].lnQ, alpha, changed);
                    approach(cur[b].db, tgt[b].db, alpha, changed);
                    if (changed && b < 4) designSec(b);
                    if (changed && b == 4) {
                        designHi(0);
                        designHi(1);
                    }
                }
            } else {
                countdown = countdown - 1;
            }

            // 2. high-band crossfade
            if (xfadeDir != 0) {
                double p = xfade + xfadeDir * rampStep;
                if (p >= 1) {
                    xfade = 1;
                    if (xfadeDir == 1) xfadeDir = 0;
                } else if (p <= 0) {
                    xfade = 0;
                    if (xfadeDir == -1) xfadeDir = 0;
                } else {
                    xfade = p;
                }
            }
            // A new target is only taken up when no fade is running. The idle copy gets the new
            // frequency, Q or type, and the fade then moves towards it. Gain alone never starts a
            // fade.
            if (xfadeDir == 0) {
                int a = xfade >= 1 ? 1 : 0;
                if (hiTarget.freq != hiBand[a].freq || hiTarget.q != hiBand[a].q ||
                    hiTarget.type != hiBand[a].type) {
                    int o = 1 - a;
                    hiBand[o] = hiTarget;
                    designHi(o);
                    xfadeDir = xfade < 1 ? 1 : -1;
                }
            }

            // 3. input
            double x = buf[i];

            // 4. wet, 5. dry
            double wet, dryValue;
            if (factor == 1) {
                wet = chainC(x);
                dryValue = x;
            } else {
                // The position runs backwards, and each sample is written twice 127 apart. That
                // way up[upPos + m] is always the input m samples back, with no wrap.
                upPos = upPos == 0 ? 126 : upPos - 1;
                up[upPos] = x;
                up[upPos + 127] = x;
                double E = 0;
                // The two polyphase branches give the two internal samples for each input sample.
                // Doubling makes up for the zero-stuffing, since the even taps sum to about one
                // half.
                for (int m = 0; m <= 63; ++m) E += h[2 * m] * up[upPos + m];
                double O = 0;
                // Among the odd taps only h[63] is non-zero, so this branch amounts to a delay of
                // 31 input samples.
                for (int m = 0; m <= 62; ++m) O += h[2 * m + 1] * up[upPos + m];
                double s0 = chainC(2 * E);
                double s1 = chainC(2 * O);

                downPos = downPos == 0 ? 126 : downPos - 1;
                down[downPos] = s0;
                down[downPos + 127] = s0;
                double y = 0;
                // The full kernel runs only once s0 has entered. s1 is pushed afterwards without
                // an output, which keeps every other internal sample.
                for (int k = 0; k <= 125; ++k) y += h[k] * down[downPos + k];
                y += h[126] * down[downPos + 126];
                downPos = downPos == 0 ? 126 : downPos - 1;
                down[downPos] = s1;
                down[downPos + 127] = s1;
                wet = y;

                dry[dryPos] = x;
                // Slot dryPos + 1 is the oldest entry, written 63 samples ago. It is read after
                // the new sample is stored.
                if (dryPos < 63) {
                    dryValue = dry[dryPos + 1];
                    dryPos = dryPos + 1;
                } else {
                    dryValue = dry[0];
                    dryPos = 0;
                }
            }

            // 6. EQ in/out
            if (mix < eqTarget) mix = std::fmin(mix + rampStep, eqTarget);
            if (mix > eqTarget) mix = std::fmax(mix - rampStep, eqTarget);
            // A smoothstep on the linear ramp: mix 0.25 gives t = 0.15625, and mix 0.5 gives 0.5.
            double t = mix * mix * (3 - 2 * mix);
            double out;
            if (t >= 1)
                out = wet;
            else if (t <= 0)
                out = dryValue;
            else
                out = dryValue + (wet - dryValue) * t;

            // 7. store
            buf[i] = (float)out;
        }
    }
};

}  // namespace oeqtest
