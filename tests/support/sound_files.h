// Sound files for the tests that run the command line or a real host: written from samples
// made in the test, read back whole.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <random>
#include <string>
#include <vector>

namespace oeqtest {

// Interleaved float samples into a float WAV file.
inline void writeWav(const std::string& path, int rate, int channels, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
    EXPECT_EQ(sf_writef_float(f, samples.data(), frames), frames);
    sf_close(f);
}

// Uniform noise at ±0.3, interleaved, the same for the same seed.
inline std::vector<float> noise(int channels, int frames, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.3f, 0.3f);
    std::vector<float> x(static_cast<size_t>(frames) * channels);
    for (float& v : x) v = d(rng);
    return x;
}

// Float WAV of noise at ±0.3, the same for the same seed.
inline void writeNoise(const std::string& path, int rate, int channels, int frames, unsigned seed) {
    writeWav(path, rate, channels, noise(channels, frames, seed));
}

// Every frame of a sound file, interleaved; empty when it cannot be read.
inline std::vector<float> readWav(const std::string& path, SF_INFO& info) {
    info = SF_INFO{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> x(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(f, x.data(), info.frames);
    sf_close(f);
    return x;
}

}  // namespace oeqtest
