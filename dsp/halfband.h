// The half-band kernel shared by the upsampler and the decimator of every channel.
#pragma once

#include <vector>

namespace oeq {

constexpr int HALFBAND_TAPS = 127;
// Each pass through the kernel delays by 63 internal samples; up and down together make
// 126 internal samples, which is 63 host samples.
constexpr int OVERSAMPLER_LATENCY = 63;

// 127-tap Kaiser-windowed (beta 9) low-pass cut at a quarter of the internal rate, taps
// summing to 1. Built on the first call; read-only afterwards, so every channel of every
// instance can share it without locks.
const std::vector<double>& halfband();

// The 64 even-index taps h[0], h[2], …, h[126], built with the kernel. Every odd tap but the
// centre is below 1e-16, so the fast oversampler runs on these plus h[63] alone.
const double* halfbandEven();

}  // namespace oeq
