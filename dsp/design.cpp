#include "dsp/design.h"

#include <algorithm>
#include <cmath>

#include "dsp/kernels.h"

namespace oeq {
namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double LN10_OVER_20 = 0.11512925464970228420;  // 10^(dB/20) = e^(dB·ln 10/20)
constexpr double FIT_FLOOR = 10.0;                        // lowest frequency a bell is fitted at

// 20·1100^(i/15), rounded: where a bell fit's worst-case error is measured.
constexpr double FK[16] = {20,      31.9,    50.88,   81.15,   129.44,  206.46,
                           329.3,   525.23,  837.73,  1336.18, 2131.2,  3399.26,
                           5421.81, 8647.76, 13793.14, 22000};

double sq(double v) { return v * v; }

// On the unit circle the squared magnitude of p0 + p1·z⁻¹ + p2·z⁻² is linear in these
// three functions of frequency, which turns magnitude fitting into linear algebra.
struct Phi {
    double p0, p1, p2;
};

Phi phiAt(double f, double fs) {
    const double s = std::sin(PI * f / fs);
    Phi r;
    r.p1 = s * s;
    r.p0 = 1.0 - r.p1;
    r.p2 = 4.0 * r.p0 * r.p1;
    return r;
}

// Squared magnitude of the analog bell boost at normalised frequency w = f / freq.
double bellSquared(double w, double q, double g) {
    const double x = sq(w / q);
    const double i = sq(1.0 - w * w);
    return (g * g * x + i) / (x + i);
}

void passThrough(Biquad& bq) {
    bq.b0 = 1.0;
    bq.b1 = bq.b2 = bq.a1 = bq.a2 = 0.0;
}

// Swaps numerator and denominator: a cut is the mirror image of the boost in dB.
void invert(Biquad& bq) {
    const double b0 = bq.b0, b1 = bq.b1, b2 = bq.b2, a1 = bq.a1, a2 = bq.a2;
    bq.b0 = 1.0 / b0;
    bq.b1 = a1 / b0;
    bq.b2 = a2 / b0;
    bq.a1 = b1 / b0;
    bq.a2 = b2 / b0;
}

void designBell(const Designer& d, Biquad& bq, const Band& band) {
    const double fs = d.fs;
    const double G = std::exp(std::fabs(band.gain) * LN10_OVER_20);
    const double w0 = 2.0 * PI * band.freq / fs;
    const double zeta = 1.0 / (2.0 * band.q);
    const double invFreq = 1.0 / band.freq;

    // Mapping the analog poles through z = e^(sT) avoids the bilinear transform's cramping,
    // so bells near the Nyquist frequency keep their width.
    const double e = std::exp(-zeta * w0);
    const double a1 = zeta <= 1.0 ? -2.0 * e * std::cos(std::sqrt(1.0 - zeta * zeta) * w0)
                                  : -2.0 * e * std::cosh(std::sqrt(zeta * zeta - 1.0) * w0);
    const double a2 = e * e;
    const double A0 = sq(1.0 + a1 + a2), A1 = sq(1.0 - a1 + a2), A2 = -4.0 * a2;

    // Exact at 0 Hz, at the Nyquist frequency and at the centre.
    const double B0 = A0;
    double B1 = A1 * bellSquared(0.5 * fs * invFreq, band.q, G);
    const Phi pc = phiAt(band.freq, fs);
    const double tc = (A0 * pc.p0 + A1 * pc.p1 + A2 * pc.p2) * (G * G);
    double B2 = (tc - pc.p0 * B0 - pc.p1 * B1) / pc.p2;

    if (std::fabs(band.gain) > 0.0) {
        // Least squares over the audible band, relative error (weight 1/T²), with the 0 Hz
        // value held so the bell stays exactly unity at DC.
        kernel::BellFit fit;
        // Below 300 Hz the fit band starts at its 10 Hz floor, and its step is the rate's.
        fit.fa = std::max(band.freq * (1.0 / 30.0), FIT_FLOOR);
        fit.step = fit.fa == FIT_FLOOR ? d.floorStep : std::pow(d.fitTop / fit.fa, 1.0 / (kernel::FIT_POINTS - 1));
        fit.piOverFs = d.piOverFs;
        fit.invFreq = invFreq;
        fit.invQ = 2.0 * zeta;
        fit.g2 = G * G;
        fit.A0 = A0, fit.A1 = A1, fit.A2 = A2, fit.B0 = B0;
        fit.checkF = d.checkF;
        fit.checkP0 = d.checkP0, fit.checkP1 = d.checkP1, fit.checkP2 = d.checkP2;
        kernel::active().bellFit(fit);

        // Scaling the columns by their largest entries keeps the 2×2 system from being
        // needlessly ill-conditioned when the fit band sits far below the Nyquist frequency.
        const double i1 = 1.0 / fit.m1, i2 = 1.0 / fit.m2;
        const double S11 = fit.s11 * (i1 * i1), S12 = fit.s12 * (i1 * i2), S22 = fit.s22 * (i2 * i2);
        const double S1 = fit.s1 * i1, S2 = fit.s2 * i2;
        const double det = S11 * S22 - S12 * S12;
        if (det != 0.0 && !std::isnan(det)) {
            const double inv = 1.0 / det;
            const double B1l = (S22 * S1 - S12 * S2) * (inv * i1);
            const double B2l = (S11 * S2 - S12 * S1) * (inv * i2);
            bool ok = std::isfinite(B1l) && std::isfinite(B2l) && B1l > 0.0 && d.checkCount > 0;
            if (ok) {
                const double W = (std::sqrt(B0) + std::sqrt(B1l)) / 2.0;
                ok = !(W * W + B2l < 0.0);
            }
            // The least-squares fit replaces the three-point match only when its worst
            // error over the check frequencies is strictly smaller.
            double err[2] = {0.0, 0.0};
            const double cand[6] = {B0, B1, B2, B0, B1l, B2l};
            if (ok) kernel::active().bellErrors(fit, d.checkCount, cand, err);
            if (ok && err[0] > err[1]) {
                B1 = B1l;
                B2 = B2l;
            }
        }
    }

    // Back from squared-magnitude coefficients to the minimum-phase numerator.
    const double W = (std::sqrt(B0) + std::sqrt(B1)) / 2.0;
    const double D = W * W + B2;
    const double b0 = D > 0.0 ? (W + std::sqrt(D)) / 2.0 : W / 2.0;
    bq.b0 = b0;
    bq.b1 = (std::sqrt(B0) - std::sqrt(B1)) / 2.0;
    bq.b2 = W - b0;
    bq.a1 = a1;
    bq.a2 = a2;
    if (band.gain < 0.0) invert(bq);
}

// Root with |b| <= 1 of c = −4b/(1 + b)², the normalised squared-magnitude coefficient of
// 1 + b·z⁻¹; the series form avoids 0/0 near c = 0.
double firstOrderRoot(double c) {
    if (std::fabs(c) < 1e-9) return -c / 4.0;
    return (2.0 * std::sqrt(c + 1.0) - (c + 2.0)) / c;
}

void designShelf(const Designer& d, Biquad& bq, const Band& band) {
    if (std::fabs(band.gain) <= 1e-4) {
        passThrough(bq);
        return;
    }
    const double G = std::exp(std::fabs(band.gain) * LN10_OVER_20);
    const double sg = std::sqrt(G);
    const double w0 = 2.0 * PI * band.freq / d.fs;

    // Fit (1 + p·φ)/(1 + q·φ) to the prototype from 20 Hz to min(0.45·fs, 22 kHz), in the
    // linear form p·φ/C − q·φ = 1 − 1/C.
    kernel::ShelfFit fit;
    fit.f = d.shelfF;
    fit.phi = d.shelfPhi;
    fit.invFreq = 1.0 / band.freq;
    fit.g = G;
    fit.invG = 1.0 / G;
    kernel::active().shelfFit(fit);
    const double det = fit.E * fit.K - fit.F * fit.F;
    const double p = (fit.K * fit.D - fit.F * fit.S) / det;
    const double q = (fit.E * fit.S - fit.F * fit.D) / det;

    double b0, b1, a1;
    if (std::isfinite(p) && std::isfinite(q) && p > -1.0 && q > -1.0) {
        a1 = firstOrderRoot(q);
        const double m = firstOrderRoot(p);
        b0 = (1.0 + a1) / (1.0 + m);  // unity at 0 Hz
        b1 = m * b0;
    } else {
        // Matched pole and zero: always stable, a little less accurate near the Nyquist
        // frequency.
        const double P = std::exp(-w0 * sg), Z = std::exp(-w0 / sg);
        a1 = -P;
        b0 = (1.0 - P) / (1.0 - Z);
        b1 = -b0 * Z;
    }
    bq.b2 = bq.a2 = 0.0;
    if (band.gain < 0.0) {
        bq.b0 = 1.0 / b0;
        bq.b1 = a1 / b0;
        bq.a1 = b1 / b0;
    } else {
        bq.b0 = b0;
        bq.b1 = b1;
        bq.a1 = a1;
    }
}

}  // namespace

void Designer::prepare(double rate) {
    fs = rate;
    checkCount = bellCheckCount(rate);
    for (int i = 0; i < CHECKS; ++i) {
        const Phi p = phiAt(FK[i], rate);
        checkF[i] = FK[i];
        checkP0[i] = p.p0, checkP1[i] = p.p1, checkP2[i] = p.p2;
    }
    fitTop = std::min(0.45 * rate, 22000.0);
    floorStep = std::pow(fitTop / FIT_FLOOR, 1.0 / (FIT_POINTS - 1));
    piOverFs = PI / rate;
    // The shelf fits from 20 Hz to min(0.45·fs, 22 kHz) whatever its gain: the grid and its
    // sines depend on the rate alone.
    const double r = 0.45 * rate < 22000.0 ? 0.45 * rate / 20.0 : 1100.0;
    for (int k = 0; k < FIT_POINTS; ++k) {
        shelfF[k] = 20.0 * std::pow(r, k / 47.0);
        shelfPhi[k] = sq(std::sin(PI * shelfF[k] / rate));
    }
}

void Designer::design(Biquad& bq, const Band& band) const {
    if (band.type == BELL)
        designBell(*this, bq, band);
    else
        designShelf(*this, bq, band);
}

void design(Biquad& bq, const Band& band, double fs) {
    Designer d;
    d.prepare(fs);
    d.design(bq, band);
}

int bellCheckCount(double fs) {
    int n = 0;
    while (n < 16 && !(FK[n] > 0.45 * fs)) ++n;
    return n;
}

}  // namespace oeq
