#include "dsp/halfband.h"

#include <cmath>

namespace oeq {
namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double I0_OF_BETA = 1093.5883545113745;  // I0(9), the window's peak

// Modified Bessel function of order 0 by its power series; 59 terms are ample for a <= 9.
double besselI0(double a) {
    double s = 1.0, term = 1.0;
    for (int k = 2; k <= 118; k += 2) {
        const double r = a / k;
        term *= r * r;
        s += term;
    }
    return s;
}

struct Kernel {
    std::vector<double> h;
    double even[(HALFBAND_TAPS + 1) / 2];
};

std::vector<double> build() {
    std::vector<double> h(HALFBAND_TAPS);
    const int mid = (HALFBAND_TAPS - 1) / 2;
    for (int i = 0; i < HALFBAND_TAPS; ++i) {
        const double e = i - mid;
        const double r = 1.0 - (e / mid) * (e / mid);
        const double a = r > 0.0 ? 9.0 * std::sqrt(r) : 0.0;
        const double w = besselI0(a) / I0_OF_BETA;
        h[i] = e != 0.0 ? w * std::sin(PI * e / 2.0) / (PI * e) : w / 2.0;
    }
    // Unity gain at DC exactly, so a constant passes the oversampler unchanged.
    double sum = 0.0;
    for (double t : h) sum += t;
    for (double& t : h) t /= sum;
    return h;
}

Kernel buildKernel() {
    Kernel k;
    k.h = build();
    for (int m = 0; m < (HALFBAND_TAPS + 1) / 2; ++m) k.even[m] = k.h[2 * m];
    return k;
}

const Kernel& kernel() {
    static const Kernel k = buildKernel();
    return k;
}

}  // namespace

const std::vector<double>& halfband() { return kernel().h; }

const double* halfbandEven() { return kernel().even; }

}  // namespace oeq
