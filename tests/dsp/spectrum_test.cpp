// The analyser's spectrum: frame sizes, the 1/6-octave grid, levels of a sine and of pink noise,
// and the live mode's hold and fall.

#include <gtest/gtest.h>

#include "dsp/spectrum.h"
#include "tests/dsp/pink_noise.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using oeq::Spectrum;

constexpr double PI = 3.14159265358979323846;
const double MINUS_6_DBFS = 20.0 * std::log10(0.5);

std::vector<float> sine(double hz, double amplitude, double rate, size_t n, size_t start = 0) {
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = static_cast<float>(amplitude * std::sin(2.0 * PI * hz * (start + i) / rate));
    return x;
}

TEST(Spectrum, FrameSizeKeepsTheResolutionNearSixHertz) {
    const struct {
        double rate;
        int size;
    } rows[] = {
        {8000, 1024},   {11025, 2048},  {22050, 4096},   {32000, 4096},   {44100, 8192},    {48000, 8192},
        {88200, 16384}, {96000, 16384}, {176400, 32768}, {192000, 32768}, {384000, 65536}, {768000, 65536},
    };
    for (const auto& row : rows) EXPECT_EQ(Spectrum::fftSize(row.rate), row.size) << row.rate << " Hz";
}

TEST(Spectrum, SixthOctaveCentresFrom20HzTo20kHz) {
    const std::vector<double> c = Spectrum::sixthOctaveCentres(20.0, 20000.0);
    ASSERT_EQ(c.size(), 59u);
    EXPECT_NEAR(c.front(), 22.0971, 1e-4);  // 2^(-33/6) kHz; 19.69 Hz, the one below, is outside
    EXPECT_NEAR(c.back(), 17959.39, 1e-2);
    EXPECT_DOUBLE_EQ(c[33], 1000.0);
    for (size_t i = 1; i < c.size(); ++i) EXPECT_NEAR(c[i] / c[i - 1], std::exp2(1.0 / 6.0), 1e-12);

    const struct {
        double lo, hi;
        size_t count;
    } rows[] = {{20.0, 21.0, 0}, {19.6, 20.0, 1}, {1000.0, 1000.0, 1}, {900.0, 1100.0, 1}, {1000.0, 2000.0, 7}, {0.0, 100.0, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(Spectrum::sixthOctaveCentres(row.lo, row.hi).size(), row.count) << row.lo << " to " << row.hi;
}

TEST(Spectrum, TiltIsOneAndAHalfDecibelsPerOctaveAbout1kHz) {
    const struct {
        double hz, db;
    } rows[] = {{1000, 0.0}, {2000, 1.5}, {250, -3.0}, {16000, 6.0}, {20, 1.5 * std::log2(0.02)}};
    for (const auto& row : rows) EXPECT_NEAR(Spectrum::tiltDb(row.hz), row.db, 1e-12) << row.hz << " Hz";
}

TEST(Spectrum, FramesEveryHalfSizeOnceTheFirstIsFull) {
    Spectrum s(48000.0, Spectrum::Mode::Average);
    const int n = s.size();
    const std::vector<float> x = sine(1000.0, 0.5, 48000.0, 2 * n);
    EXPECT_FALSE(s.push(x.data(), n - 1));
    EXPECT_EQ(s.bandDb(1000.0), -200.0);
    EXPECT_TRUE(s.push(x.data(), 1));
    EXPECT_FALSE(s.push(x.data(), n / 2 - 1));
    EXPECT_TRUE(s.push(x.data(), 1));
    EXPECT_EQ(s.frames(), 2);
    EXPECT_TRUE(s.push(x.data(), 2 * n));  // several frames in one call
    EXPECT_EQ(s.frames(), 6);
    s.reset();
    EXPECT_EQ(s.frames(), 0);
    EXPECT_EQ(s.bandDb(1000.0), -200.0);
    // Samples the plug-in would take as silence read as silence, not as a NaN for ever after.
    const std::vector<float> bad(n, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(s.push(bad.data(), n));
    EXPECT_EQ(s.bandDb(1000.0), -200.0);
}

TEST(Spectrum, SineReadsItsLevelInItsBandAndNothingFarAway) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz");
        Spectrum s(rate, Spectrum::Mode::Average);
        const std::vector<float> x = sine(1000.0, 0.5, rate, static_cast<size_t>(2 * rate));
        ASSERT_TRUE(s.push(x.data(), x.size()));
        EXPECT_NEAR(s.bandDb(1000.0), MINUS_6_DBFS, 0.02);
        // The bins of a sine add up to its mean square, a^2/2.
        double sum = 0.0;
        for (int k = 0; k <= s.size() / 2; ++k) sum += s.binPower(k);
        EXPECT_NEAR(sum, 0.125, 0.125 * 1e-3);
        // Two octaves away the Hann window's leakage is gone.
        EXPECT_LT(s.bandDb(250.0), -100.0);
        EXPECT_LT(s.bandDb(4000.0), -100.0);
    }
}

TEST(Spectrum, PinkNoiseReadsFlatAndRisesWithTheTilt) {
    const double rate = 48000.0, rms = 0.1, lowHz = 10.0;
    const int length = 1 << 19;  // 10.9 s
    const std::vector<float> x = oeqtest::pinkNoise(length, rate, rms, 11, lowHz);
    Spectrum s(rate, Spectrum::Mode::Average);
    s.push(x.data(), x.size());

    // Equal power in each 1/6 octave from lowHz to half the rate: the bins' 1/k summed.
    double harmonic = 0.0;
    for (int k = static_cast<int>(std::ceil(lowHz * length / rate)); k < length / 2; ++k) harmonic += 1.0 / k;
    const double perBand = rms * rms * std::log(2.0) / 6.0 / harmonic;
    const double expected = 10.0 * std::log10(2.0 * perBand);

    double worst = 0.0;
    for (double f : Spectrum::sixthOctaveCentres(40.0, 16000.0)) {
        const double db = s.bandDb(f);
        EXPECT_NEAR(db, expected, 0.5) << f << " Hz";
        EXPECT_NEAR(db + Spectrum::tiltDb(f), expected + 1.5 * std::log2(f / 1000.0), 0.5) << f << " Hz, tilted";
        worst = std::max(worst, std::fabs(db - expected));
    }
    RecordProperty("worst_deviation_db", std::to_string(worst));

    // Bins count by the part of their width inside the band, so the reading glides between
    // them even at the bottom, where a band is narrower than one bin (5.9 Hz here).
    for (double f = 20.0; f < 40.0; f *= 1.002) EXPECT_NEAR(s.bandDb(f * 1.002), s.bandDb(f), 0.05) << f << " Hz";
}

TEST(Spectrum, LiveHoldsThePeakAndFallsTwentyDecibelsIn300ms) {
    for (double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz");
        Spectrum s(rate, Spectrum::Mode::Live);
        const size_t chunk = static_cast<size_t>(0.3 * rate);
        const std::vector<float> tone = sine(1000.0, 0.5, rate, static_cast<size_t>(rate)), silence(chunk, 0.0f);
        s.push(tone.data(), tone.size());
        EXPECT_NEAR(s.bandDb(1000.0), MINUS_6_DBFS, 0.02);

        // The first chunk of silence empties the frames; from then on the held power only falls.
        s.push(silence.data(), silence.size());
        const double start = s.bandDb(1000.0);
        const long startFrame = s.frames();
        // The reading moves once a frame (93 ms at 44.1 kHz, 85 ms at 48 kHz), so 300 ms of
        // samples fall by 20 dB give or take one frame's fall.
        const double perFrame = 20.0 * (s.size() / 2) / rate / 0.3;
        double previous = start;
        for (int i = 0; i < 4; ++i) {
            s.push(silence.data(), silence.size());
            const double now = s.bandDb(1000.0);
            EXPECT_NEAR(previous - now, 20.0, perFrame) << "chunk " << i;
            previous = now;
        }
        EXPECT_NEAR(start - previous, 80.0, perFrame);
        const double seconds = (s.frames() - startFrame) * (s.size() / 2) / rate;
        EXPECT_NEAR(start - previous, 20.0 * seconds / 0.3, 1e-6);

        // Back at full level as soon as one whole frame of the tone has been analysed. Each bin
        // holds its own peak, so the onset's spread, held in the bins beside the tone's, adds a little.
        const std::vector<float> again = sine(1000.0, 0.5, rate, s.size() * 3 / 2);
        s.push(again.data(), again.size());
        EXPECT_NEAR(s.bandDb(1000.0), MINUS_6_DBFS, 0.2);
    }
}

}  // namespace
