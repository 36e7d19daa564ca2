#include "dsp/spectrum.h"

#include <kissfft/kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace oeq {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double FLOOR_DB = -200.0;
// Live mode: how fast a held bin falls.
constexpr double FALL_DB = 20.0, FALL_SECONDS = 0.3;

}  // namespace

// KissFFT's state and output stay out of the header, so that users of the class need not see
// its headers or its compile definitions.
struct Spectrum::Fft {
    kiss_fftr_cfg cfg;
    std::vector<float> frame;          // the windowed frame
    std::vector<kiss_fft_cpx> bins;    // size/2 + 1
    double scale;                      // |X_k|^2 to the power of bin k, doubled for 0 < k < size/2

    explicit Fft(int n) : cfg(kiss_fftr_alloc(n, 0, nullptr, nullptr)), frame(n), bins(n / 2 + 1) {
        if (!cfg) throw std::bad_alloc();
    }
    ~Fft() { kiss_fftr_free(cfg); }
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;
};

int Spectrum::fftSize(double rate) {
    if (!(rate > 0) || !std::isfinite(rate)) rate = 48000.0;
    const double octaves = std::round(std::log2(rate / 48000.0));
    const double n = 8192.0 * std::exp2(std::clamp(octaves, -3.0, 3.0));
    return static_cast<int>(n);
}

double Spectrum::tiltDb(double f) { return 1.5 * std::log2(f / 1000.0); }

std::vector<double> Spectrum::sixthOctaveCentres(double lo, double hi) {
    std::vector<double> out;
    if (!(lo > 0) || !(hi >= lo) || !std::isfinite(hi)) return out;
    // One step either side of the estimate; the centres themselves decide, not the logarithm's rounding.
    const long first = static_cast<long>(std::floor(6.0 * std::log2(lo / 1000.0))) - 1;
    const long last = static_cast<long>(std::ceil(6.0 * std::log2(hi / 1000.0))) + 1;
    for (long k = first; k <= last; ++k) {
        const double c = 1000.0 * std::exp2(static_cast<double>(k) / 6.0);
        if (c >= lo && c <= hi) out.push_back(c);
    }
    return out;
}

Spectrum::Spectrum(double rate, Mode mode)
    : rate_(rate > 0 && std::isfinite(rate) ? rate : 48000.0),
      mode_(mode),
      size_(fftSize(rate_)),
      fft_(std::make_unique<Fft>(size_)),
      window_(size_),
      input_(size_),
      power_(size_ / 2 + 1, 0.0) {
    // Periodic Hann: at 50 % overlap its frames add up to a constant.
    double sumSquares = 0.0;
    for (int n = 0; n < size_; ++n) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * PI * n / size_);
        window_[n] = static_cast<float>(w);
        sumSquares += static_cast<double>(window_[n]) * window_[n];
    }
    fft_->scale = 2.0 / (size_ * sumSquares);
    const double hopSeconds = (size_ / 2) / rate_;
    decay_ = std::pow(10.0, -(FALL_DB * hopSeconds / FALL_SECONDS) / 10.0);
}

Spectrum::~Spectrum() = default;
Spectrum::Spectrum(Spectrum&&) noexcept = default;
Spectrum& Spectrum::operator=(Spectrum&&) noexcept = default;

void Spectrum::reset() {
    fill_ = 0;
    frames_ = 0;
    std::fill(power_.begin(), power_.end(), 0.0);
}

bool Spectrum::push(const float* x, size_t n) {
    const size_t hop = static_cast<size_t>(size_ / 2);
    bool analysed = false;
    while (n > 0) {
        const size_t take = std::min(n, input_.size() - fill_);
        for (size_t i = 0; i < take; ++i) input_[fill_ + i] = std::isfinite(x[i]) ? x[i] : 0.0f;
        fill_ += take;
        x += take;
        n -= take;
        if (fill_ == input_.size()) {
            analyse();
            analysed = true;
            // The newer half starts the next frame.
            std::copy(input_.begin() + hop, input_.end(), input_.begin());
            fill_ -= hop;
        }
    }
    return analysed;
}

void Spectrum::analyse() {
    Fft& f = *fft_;
    for (int n = 0; n < size_; ++n) f.frame[n] = input_[n] * window_[n];
    kiss_fftr(f.cfg, f.frame.data(), f.bins.data());
    const int half = size_ / 2;
    for (int k = 0; k <= half; ++k) {
        const double re = f.bins[k].r, im = f.bins[k].i;
        // DC and the Nyquist bin have no mirror image to fold in.
        const double p = (re * re + im * im) * f.scale * (k == 0 || k == half ? 0.5 : 1.0);
        if (mode_ == Mode::Average)
            power_[k] += p;
        else
            power_[k] = std::max(p, power_[k] * decay_);
    }
    ++frames_;
}

double Spectrum::binPower(int k) const {
    if (k < 0 || k > size_ / 2 || frames_ == 0) return 0.0;
    return mode_ == Mode::Average ? power_[k] / static_cast<double>(frames_) : power_[k];
}

double Spectrum::bandDb(double f) const {
    if (frames_ == 0 || !(f > 0) || !std::isfinite(f)) return FLOOR_DB;
    const double lo = f * std::exp2(-1.0 / 12.0), hi = f * std::exp2(1.0 / 12.0);
    const double df = binHz();
    const int half = size_ / 2;
    // The bins whose widths reach into the band.
    const long first = std::max(0L, static_cast<long>(std::floor(lo / df + 0.5)));
    const long last = std::min(static_cast<long>(half), static_cast<long>(std::ceil(hi / df + 0.5)));
    double sum = 0.0;
    for (long k = first; k <= last; ++k) {
        const double overlap = std::min(hi, (k + 0.5) * df) - std::max(lo, (k - 0.5) * df);
        if (overlap > 0) sum += power_[k] * (overlap / df);
    }
    if (mode_ == Mode::Average) sum /= static_cast<double>(frames_);
    // A sine of amplitude a has the mean square a^2/2: doubling makes full scale 0 dB.
    return sum > 0 ? std::max(FLOOR_DB, 10.0 * std::log10(2.0 * sum)) : FLOOR_DB;
}

}  // namespace oeq
