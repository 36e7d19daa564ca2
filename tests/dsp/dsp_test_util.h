// Independent yardsticks for the filter tests: the analog prototypes evaluated with complex
// arithmetic, a section's response evaluated on the unit circle, and a tone meter; and the
// instruction-set variants to run the fast code in.
#pragma once

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "dsp/setting.h"
#include "dsp/simd.h"

namespace oeqtest {

constexpr double PI = 3.14159265358979323846;

inline double db(double mag) { return 20.0 * std::log10(mag); }

// H(e^jw) of a section, straight from its transfer function.
inline double sectionDb(const oeq::Biquad& q, double f, double fs) {
    const std::complex<double> z1 = std::polar(1.0, -2.0 * PI * f / fs);
    const std::complex<double> num = q.b0 + z1 * (q.b1 + z1 * q.b2);
    const std::complex<double> den = 1.0 + z1 * (q.a1 + z1 * q.a2);
    return db(std::abs(num / den));
}

// The analog band the section is meant to approximate, at s = j·f/freq.
inline double prototypeDb(const oeq::Band& b, double f) {
    const std::complex<double> s(0.0, f / b.freq);
    const double g = std::pow(10.0, std::fabs(b.gain) / 20.0);
    const std::complex<double> h = b.type == oeq::BELL
                                       ? (s * s + g * s / b.q + 1.0) / (s * s + s / b.q + 1.0)
                                       : (1.0 + std::sqrt(g) * s) / (1.0 + s / std::sqrt(g));
    return b.gain < 0.0 ? -db(std::abs(h)) : db(std::abs(h));
}

// Amplitude of the component at cycles-per-sample r in x, exact when x spans whole cycles.
template <class T>
double toneAmplitude(const T* x, int n, double r) {
    double c = 0.0, s = 0.0;
    for (int i = 0; i < n; ++i) {
        c += x[i] * std::cos(2.0 * PI * r * i);
        s += x[i] * std::sin(2.0 * PI * r * i);
    }
    return 2.0 * std::hypot(c, s) / n;
}

inline std::vector<float> noise(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> v(n);
    for (float& x : v) x = d(rng);
    return v;
}

// Every variant of the fast kernels this processor can run, baseline first.
inline std::vector<oeq::Isa> variants() {
    std::vector<oeq::Isa> v{oeq::Isa::Sse2};
    if (oeq::isaSupported(oeq::Isa::Avx2)) v.push_back(oeq::Isa::Avx2);
    return v;
}

inline const char* nameOf(oeq::Isa isa) { return isa == oeq::Isa::Avx2 ? "AVX2/FMA" : "SSE2"; }

// Forces a variant for the scope and gives the processor's own choice back afterwards.
class IsaScope {
public:
    explicit IsaScope(oeq::Isa isa) : saved_(oeq::activeIsa()) { oeq::useIsa(isa); }
    ~IsaScope() { oeq::useIsa(saved_); }
    IsaScope(const IsaScope&) = delete;
    IsaScope& operator=(const IsaScope&) = delete;

private:
    oeq::Isa saved_;
};

}  // namespace oeqtest
