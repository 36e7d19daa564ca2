/*
 * Turns normalised knob and switch positions into decibels, hertz and Q. Gain and mid frequency go
 * through monotone cubic interpolation over fixed node tables. Q grows exponentially between two
 * constants. Switch values are rounded and clamped into small tables. Every function is free of
 * state, so calls may come in any order.
 */
#include "dsp/controls.h"

#include <cmath>

namespace oeq {

const double GX[7] = {-1.0, -2.0 / 3.0, -1.0 / 3.0, 0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
const double GY[7] = {-1.0, -0.75, -1.0 / 3.0, 0.0, 1.0 / 3.0, 0.75, 1.0};
const double FX[7] = {0.0, 1.0 / 6.0, 1.0 / 3.0, 0.5, 2.0 / 3.0, 5.0 / 6.0, 1.0};
const double FU[7] = {0.0, 0.097686, 0.195742, 0.393836, 0.527882, 0.737642, 1.0};
const double MID_LO[3] = {20.0, 60.0, 250.0};
const double MID_HI[3] = {2000.0, 7000.0, 25000.0};
const double LOW_F[4] = {40.0, 60.0, 100.0, 160.0};
const double HIGH_F[4] = {20000.0, 12000.0, 8000.0, 4000.0};
const double RANGE_DB[3] = {6.0, 12.0, 20.0};

namespace {

// Slope of the interpolant at node k, from the secants around it.
double nodeSlope(const double* x, const double* y, int n, int k) {
    auto h = [&](int i) { return x[i + 1] - x[i]; };
    auto d = [&](int i) { return (y[i + 1] - y[i]) / (x[i + 1] - x[i]); };
    // Interior node: the slope is zero at a local extremum or flat secant, so the curve never
    // overshoots. Otherwise it is a weighted harmonic mean of the two secants, weighted by the
    // neighbouring interval widths.
    if (k > 0 && k < n - 1) {
        const double dl = d(k - 1), dr = d(k);
        if (dl * dr <= 0.0) return 0.0;
        const double w1 = 2.0 * h(k) + h(k - 1);
        const double w2 = h(k) + 2.0 * h(k - 1);
        return (w1 + w2) / (w1 / dl + w2 / dr);
    }
    // End node: a one-sided three-point estimate from the two nearest intervals, mirrored at the
    // right end. It is set to zero if it opposes the end secant, and capped at three times that
    // secant when the secants change sign.
    double h0, h1, d0, d1;
    if (k == 0) {
        h0 = h(0), h1 = h(1), d0 = d(0), d1 = d(1);
    } else {
        h0 = h(n - 2), h1 = h(n - 3), d0 = d(n - 2), d1 = d(n - 3);
    }
    const double m = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
    if (d0 * m <= 0.0) return 0.0;
    if (d0 * d1 < 0.0 && std::fabs(m) > 3.0 * std::fabs(d0)) return 3.0 * d0;
    return m;
}

}  // namespace

double pchip(const double* x, const double* y, int n, double t) {
    if (!(t < x[n - 1])) return y[n - 1];  // also NaN
    if (t <= x[0]) return y[0];
    int i = 0;
    // Finds the interval holding t. A t in (x[0], x[1]] stays in interval 0; otherwise j walks to
    // the first node not below t, so a t just above x[1] stops at j = 2, giving interval 1.
    if (t > x[1]) {
        int j = 2;
        while (x[j] < t) ++j;  // t < x[n-1], so this stops at the last node at the latest
        i = j - 1;
    }
    const int j = i + 1;
    const double h = x[j] - x[i];
    const double s = (t - x[i]) / h;
    const double s2 = s * s, s3 = s2 * s;
    // Cubic Hermite basis on s in [0, 1]: the value is y[i] at s = 0 and y[j] at s = 1, with both
    // node slopes scaled by the interval width h.
    return (2.0 * s3 - 3.0 * s2 + 1.0) * y[i] + (s3 - 2.0 * s2 + s) * h * nodeSlope(x, y, n, i) +
           (3.0 * s2 - 2.0 * s3) * y[j] + (s3 - s2) * h * nodeSlope(x, y, n, j);
}

double rangeFullScale(int range) { return RANGE_DB[range <= 0 ? 0 : range >= 2 ? 2 : 1]; }

double gainDb(double x, int range) {
    const double full = rangeFullScale(range);
    // A NaN knob also gives full boost here, because the test is negated.
    if (!(x < 1.0)) return full;
    if (x <= -1.0) return -full;
    // With range 1 (12 dB), a knob at 1/3 lands on node GX[4] and gives 12 · GY[4] = 4 dB.
    return full * pchip(GX, GY, 7, x);
}

double midFreq(int band, double x) {
    const int b = band < 0 ? 0 : band > 2 ? 2 : band;
    const double lo = MID_LO[b], hi = MID_HI[b];
    double u = 1.0;
    if (x <= 0.0)
        u = 0.0;
    else if (x < 1.0)
        u = pchip(FX, FU, 7, x);
    // u runs 0…1 along the band's logarithmic axis: band 0 at u = 0.5 gives 20 · 100^0.5 = 200 Hz.
    return lo * std::pow(hi / lo, u);
}

double midQ(double x) {
    // A NaN position clamps to 1 here, the narrowest Q, because the test is negated.
    if (!(x <= 1.0)) x = 1.0;
    if (x < 0.0) x = 0.0;
    return BROADEST_Q * std::pow(Q_RATIO, x);
}

double octaves(double q) { return 2.0 * std::asinh(1.0 / (2.0 * q)) / LN2; }

double lowFreq(int selector) { return LOW_F[selector <= 0 ? 0 : selector >= 3 ? 3 : selector]; }

double highFreq(int selector) { return HIGH_F[selector <= 0 ? 0 : selector >= 3 ? 3 : selector]; }

int switchIndex(double value, int last) {
    const double r = std::round(value);  // halves away from zero
    // Negative values, zero and NaN all give index 0.
    if (!(r > 0.0)) return 0;
    if (r >= last) return last;
    return static_cast<int>(r);
}

int rangeIndex(double value) {
    const double r = std::round(value);
    if (r == 1.0) return 1;
    if (r >= 2.0) return 2;
    return 0;
}

}  // namespace oeq
