#pragma once
// Pink noise built in the frequency domain: each bin of one long inverse FFT from lowHz up to
// just below half the rate gets a power proportional to 1/f and a random phase. Every octave then
// holds the same power exactly, without the scatter of filtered random noise, so an analyser's
// reading can be held to tight limits. The result repeats every `length` samples.

#include <kissfft/kiss_fftr.h>

#include <cmath>
#include <random>
#include <vector>

namespace oeqtest {

// length: even (a power of two keeps the FFT fast); rms: the mean square root of the result.
inline std::vector<float> pinkNoise(int length, double rate, double rms, unsigned seed, double lowHz = 10.0) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * 3.14159265358979323846);
    std::vector<kiss_fft_cpx> bins(length / 2 + 1, kiss_fft_cpx{0.0f, 0.0f});
    for (int k = 1; k < length / 2; ++k) {
        const double p = phase(rng);  // drawn for every bin, so lowHz does not shift the others
        if (k * rate / length < lowHz) continue;
        const double magnitude = 1.0 / std::sqrt(static_cast<double>(k));
        bins[k] = {static_cast<float>(magnitude * std::cos(p)), static_cast<float>(magnitude * std::sin(p))};
    }
    std::vector<float> x(length);
    kiss_fftr_cfg cfg = kiss_fftr_alloc(length, 1, nullptr, nullptr);
    kiss_fftri(cfg, bins.data(), x.data());
    kiss_fftr_free(cfg);
    double sum = 0.0;
    for (float v : x) sum += static_cast<double>(v) * v;
    const double gain = rms / std::sqrt(sum / length);
    for (float& v : x) v = static_cast<float>(v * gain);
    return x;
}

}  // namespace oeqtest
