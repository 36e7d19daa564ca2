// The section design written out literally, one library sine or power per grid point and
// the sums in grid order: the yardstick for oeq::Designer, which reassociates, vectorises and
// moves the rate-only work to activation. The reference channel designs with this one.
#pragma once

#include <algorithm>
#include <cmath>

#include "dsp/design.h"
#include "dsp/setting.h"

namespace oeqtest {
namespace literal {

using oeq::Band;
using oeq::Biquad;
using oeq::BELL;

constexpr double PI = 3.14159265358979323846;

// 20·1100^(i/15), rounded: where a bell fit's worst-case error is measured.
constexpr double FK[16] = {20,      31.9,    50.88,   81.15,   129.44,  206.46,
                           329.3,   525.23,  837.73,  1336.18, 2131.2,  3399.26,
                           5421.81, 8647.76, 13793.14, 22000};
constexpr int FIT_POINTS = 48;

inline double sq(double v) { return v * v; }

// On the unit circle the squared magnitude of p0 + p1·z⁻¹ + p2·z⁻² is linear in these
// three functions of frequency, which turns magnitude fitting into linear algebra.
struct Phi {
    double p0, p1, p2;
};

inline Phi phiAt(double f, double fs) {
    const double s = std::sin(PI * f / fs);
    Phi r;
    r.p1 = s * s;
    r.p0 = 1.0 - r.p1;
    r.p2 = 4.0 * r.p0 * r.p1;
    return r;
}

// Squared magnitude of the analog bell boost at normalised frequency w = f / freq.
inline double bellSquared(double w, double q, double g) {
    const double x = sq(w / q);
    const double i = sq(1.0 - w * w);
    return (g * g * x + i) / (x + i);
}

inline void passThrough(Biquad& bq) {
    bq.b0 = 1.0;
    bq.b1 = bq.b2 = bq.a1 = bq.a2 = 0.0;
}

// Swaps numerator and denominator: a cut is the mirror image of the boost in dB.
inline void invert(Biquad& bq) {
    const double b0 = bq.b0, b1 = bq.b1, b2 = bq.b2, a1 = bq.a1, a2 = bq.a2;
    bq.b0 = 1.0 / b0;
    bq.b1 = a1 / b0;
    bq.b2 = a2 / b0;
    bq.a1 = b1 / b0;
    bq.a2 = b2 / b0;
}

struct CheckGrid {
    Phi phi[16];
    double target[16];
    int n;
};

// Worst ratio, either way up, between a candidate's squared magnitude and the target's.
// A candidate that is not positive somewhere has no real numerator and always loses.
inline double fitError(const CheckGrid& grid, double B0, double B1, double B2) {
    double err = 1.0;
    for (int i = 0; i < grid.n; ++i) {
        const Phi& p = grid.phi[i];
        const double d = p.p0 * B0 + p.p1 * B1 + p.p2 * B2;
        if (!(d > 0.0)) return 1e9;
        const double r = d / grid.target[i];
        err = std::max(err, std::max(r, 1.0 / r));
    }
    return err;
}

inline void designBell(Biquad& bq, const Band& band, double fs) {
    const double G = std::pow(10.0, std::fabs(band.gain) / 20.0);
    const double w0 = 2.0 * PI * band.freq / fs;
    const double zeta = 1.0 / (2.0 * band.q);

    // Mapping the analog poles through z = e^(sT) avoids the bilinear transform's cramping,
    // so bells near the Nyquist frequency keep their width.
    const double e = std::exp(-zeta * w0);
    const double a1 = zeta <= 1.0 ? -2.0 * e * std::cos(std::sqrt(1.0 - zeta * zeta) * w0)
                                  : -2.0 * e * std::cosh(std::sqrt(zeta * zeta - 1.0) * w0);
    const double a2 = e * e;

    const double A0 = sq(1.0 + a1 + a2), A1 = sq(1.0 - a1 + a2), A2 = -4.0 * a2;
    // What the numerator's squared magnitude must be for the section to follow the prototype.
    auto target = [&](const Phi& p, double f) {
        return (A0 * p.p0 + A1 * p.p1 + A2 * p.p2) * bellSquared(f / band.freq, band.q, G);
    };

    // Exact at 0 Hz, at the Nyquist frequency and at the centre.
    const double B0 = A0;
    double B1 = A1 * bellSquared(fs / (2.0 * band.freq), band.q, G);
    const Phi pc = phiAt(band.freq, fs);
    const double tc = (A0 * pc.p0 + A1 * pc.p1 + A2 * pc.p2) * (G * G);
    double B2 = (tc - pc.p0 * B0 - pc.p1 * B1) / pc.p2;

    if (std::fabs(band.gain) > 0.0) {
        CheckGrid grid;
        grid.n = oeq::bellCheckCount(fs);
        for (int i = 0; i < grid.n; ++i) {
            grid.phi[i] = phiAt(FK[i], fs);
            grid.target[i] = target(grid.phi[i], FK[i]);
        }

        // Least squares over the audible band, relative error (weight 1/T²), with the 0 Hz
        // value held so the bell stays exactly unity at DC.
        const double fa = std::max(band.freq / 30.0, 10.0);
        const double fb = std::min(0.45 * fs, 22000.0);
        Phi p[FIT_POINTS];
        double R[FIT_POINTS], w[FIT_POINTS];
        double m1 = 0.0, m2 = 0.0;
        for (int k = 0; k < FIT_POINTS; ++k) {
            const double f = fa * std::pow(fb / fa, k / 47.0);
            p[k] = phiAt(f, fs);
            const double t = target(p[k], f);
            R[k] = t - p[k].p0 * B0;
            w[k] = 1.0 / (t * t);
            if (k == 0 || p[k].p1 > m1) m1 = p[k].p1;
            if (k == 0 || p[k].p2 > m2) m2 = p[k].p2;
        }
        // Scaling the columns keeps the 2×2 system from being needlessly ill-conditioned
        // when the fit band sits far below the Nyquist frequency.
        double S11 = 0.0, S12 = 0.0, S22 = 0.0, S1 = 0.0, S2 = 0.0;
        for (int k = 0; k < FIT_POINTS; ++k) {
            const double u = p[k].p1 / m1, v = p[k].p2 / m2;
            S11 += w[k] * u * u;
            S12 += w[k] * u * v;
            S22 += w[k] * v * v;
            S1 += w[k] * u * R[k];
            S2 += w[k] * v * R[k];
        }
        const double det = S11 * S22 - S12 * S12;
        if (det != 0.0 && !std::isnan(det)) {
            const double B1l = (S22 * S1 - S12 * S2) / det / m1;
            const double B2l = (S11 * S2 - S12 * S1) / det / m2;
            bool ok = std::isfinite(B1l) && std::isfinite(B2l) && B1l > 0.0 && grid.n > 0;
            if (ok) {
                const double W = (std::sqrt(B0) + std::sqrt(B1l)) / 2.0;
                ok = !(W * W + B2l < 0.0);
            }
            if (ok && fitError(grid, B0, B1, B2) > fitError(grid, B0, B1l, B2l)) {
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
inline double firstOrderRoot(double c) {
    if (std::fabs(c) < 1e-9) return -c / 4.0;
    return (2.0 * std::sqrt(c + 1.0) - (c + 2.0)) / c;
}

inline void designShelf(Biquad& bq, const Band& band, double fs) {
    if (std::fabs(band.gain) <= 1e-4) {
        passThrough(bq);
        return;
    }
    const double G = std::pow(10.0, std::fabs(band.gain) / 20.0);
    const double sg = std::sqrt(G);
    const double w0 = 2.0 * PI * band.freq / fs;

    // Fit (1 + p·φ)/(1 + q·φ) to the prototype from 20 Hz to min(0.45·fs, 22 kHz), in the
    // linear form p·φ/C − q·φ = 1 − 1/C.
    const double r = 0.45 * fs < 22000.0 ? 0.45 * fs / 20.0 : 1100.0;
    double K = 0.0, E = 0.0, F = 0.0, D = 0.0, S = 0.0;
    for (int k = 0; k < FIT_POINTS; ++k) {
        const double f = 20.0 * std::pow(r, k / 47.0);
        const double o2 = sq(f / band.freq);
        const double C = (1.0 + G * o2) / (1.0 + o2 / G);
        const double phi = sq(std::sin(PI * f / fs));
        const double a = phi / C, y = 1.0 - 1.0 / C;
        K += phi * phi;
        E += a * a;
        F -= phi * phi / C;
        D += a * y;
        S -= phi * y;
    }
    const double det = E * K - F * F;
    const double p = (K * D - F * S) / det;
    const double q = (E * S - F * D) / det;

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

}  // namespace literal

inline void referenceDesign(oeq::Biquad& bq, const oeq::Band& band, double fs) {
    if (band.type == oeq::BELL)
        literal::designBell(bq, band, fs);
    else
        literal::designShelf(bq, band, fs);
}

}  // namespace oeqtest
