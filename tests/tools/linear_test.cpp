// The linear-phase mode through the command line, as a user meets it: an impulse rendered with
// --phase linear gives back the kernel, symmetric about the latency `info --phase linear`
// reports, its magnitude the curve `response` prints; --align puts its peak at 0; a state
// carries the mode.

#include <gtest/gtest.h>

#include "tests/support/sound_files.h"
#include "tests/tools/cli_run.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace oeqclitest;

const int RATES[] = {44100, 48000, 96000};

// Settings that reach the ends of the laws: bells five octaves wide and a third of an octave
// narrow at the bottom and the top of their travel, the widest range, the 20 kHz shelf and a
// high bell, the low band's highest bell.
const std::vector<std::vector<std::string>> SETTINGS = {
    {"Low: Gain=+3 dB", "Mid 2: Gain=-4 dB", "Mid 2: Frequency=5 kHz", "Mid 3: Gain=+2 dB", "High: Gain=+4 dB"},
    {"Range (unit version)=+/-20 dB", "Mid 1: Frequency=0", "Mid 1: Q=10", "Mid 1: Gain=5", "Mid 2: Frequency=0",
     "Mid 2: Q=0", "Mid 2: Gain=-5", "Mid 3: Frequency=10", "Mid 3: Q=10", "Mid 3: Gain=-5", "High: Gain=5"},
    {"Range (unit version)=+/-20 dB", "Low: Frequency=160 Hz bell (both buttons)", "Low: Gain=-5",
     "Mid 3: Frequency=10", "Mid 3: Q=0", "Mid 3: Gain=5", "High: Frequency=4 kHz bell (both buttons)", "High: Gain=-5"},
};

std::vector<std::string> withPlugin(std::vector<std::string> args) {
    args.insert(args.begin() + 1, {"--plugin", OEQ_PLUGIN_PATH});
    return args;
}

std::vector<std::string> withSets(std::vector<std::string> args, const std::vector<std::string>& sets) {
    for (const std::string& s : sets) args.insert(args.end(), {"--set", s});
    return args;
}

// info's latency table: rate → samples.
std::map<int, int> latencies(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"info"};
    args.insert(args.end(), extra.begin(), extra.end());
    const Result r = run(withPlugin(args));
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<int, int> out;
    for (const std::string& line : lines(r.out)) {
        int rate = 0, samples = 0;
        if (std::sscanf(line.c_str(), " %d Hz %d samples", &rate, &samples) == 2) out[rate] = samples;
    }
    return out;
}

struct Point {
    double hz, db;
};

std::vector<Point> response(const std::vector<std::string>& sets) {
    const Result r = run(withSets(withPlugin({"response", "--csv", "--phase", "linear"}), sets));
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Point> points;
    const std::vector<std::string> rows = lines(r.out);
    for (size_t i = 1; i < rows.size(); ++i) {
        Point p{};
        if (std::sscanf(rows[i].c_str(), "%lf,%lf", &p.hz, &p.db) == 2) points.push_back(p);
    }
    EXPECT_EQ(points.size(), 160u);
    return points;
}

// The magnitude of h at hz, in dB.
double magnitudeDb(const std::vector<float>& h, double hz, int rate) {
    double re = 0, im = 0;
    const double w = 2 * M_PI * hz / rate;
    for (size_t n = 0; n < h.size(); ++n) {
        re += h[n] * std::cos(w * n);
        im -= h[n] * std::sin(w * n);
    }
    return 10 * std::log10(re * re + im * im);
}

size_t peakAt(const std::vector<float>& x) {
    size_t at = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (std::fabs(x[i]) > std::fabs(x[at])) at = i;
    return at;
}

class Linear : public ::testing::Test {
protected:
    void SetUp() override { dir_ = ::testing::TempDir() + "oeq_linear_" + std::to_string(getpid()) + "_"; }
    void TearDown() override {
        for (const char* name : {"impulse.wav", "out.wav", "eq.state", "noise.wav"}) std::remove(path(name).c_str());
    }
    std::string path(const std::string& name) const { return dir_ + name; }

    // A mono impulse at `rate` through the plug-in; the output's samples.
    std::vector<float> impulse(int rate, int frames, std::vector<std::string> options) {
        std::vector<float> x(frames, 0.0f);
        x[0] = 1.0f;
        oeqtest::writeWav(path("impulse.wav"), rate, 1, x);
        std::vector<std::string> args = {"render", path("impulse.wav"), path("out.wav")};
        args.insert(args.end(), options.begin(), options.end());
        const Result r = run(withPlugin(args));
        EXPECT_EQ(r.status, 0) << r.err;
        SF_INFO info;
        return oeqtest::readWav(path("out.wav"), info);
    }

    std::string dir_;
};

TEST_F(Linear, AnImpulseIsTheKernelAboutTheReportedLatencyWithTheResponsesMagnitude) {
    const std::map<int, int> latency = latencies({"--phase", "linear"});
    EXPECT_EQ(latencies({"--phase", "analog"}), latencies({}));
    for (int rate : RATES) {
        ASSERT_EQ(latency.count(rate), 1u) << rate;
        const int L = latency.at(rate);
        // 210 ms: the half of the kernel each side of its peak.
        EXPECT_NEAR(L / double(rate), 0.21, 1.0 / rate);
        for (const auto& sets : SETTINGS) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << sets.back());
            std::vector<std::string> options = withSets({"--phase", "linear"}, sets);
            const std::vector<float> h = impulse(rate, 2 * L + 2000, options);
            ASSERT_EQ(h.size(), size_t(2 * L + 2000));
            ASSERT_EQ(peakAt(h), size_t(L));
            const double peak = std::fabs(h[L]);
            double asymmetry = 0, beyond = 0;
            for (int k = 1; k <= L; ++k) asymmetry = std::fmax(asymmetry, std::fabs(h[L + k] - h[L - k]));
            for (size_t k = 2 * L + 1; k < h.size(); ++k) beyond = std::fmax(beyond, std::fabs(h[k]));
            EXPECT_LE(asymmetry, 1e-6 * peak);  // float rounding
            EXPECT_LE(beyond, 1e-6 * peak);  // the FFTs' rounding only
            const std::vector<float> kernel(h.begin(), h.begin() + 2 * L + 1);
            double worst[2] = {0, 0};  // 20–40 Hz, 40 Hz–20 kHz
            for (const Point& p : response(sets)) {
                const double d = std::fabs(magnitudeDb(kernel, p.hz, rate) - p.db);
                double& w = worst[p.hz >= 40.0 ? 1 : 0];
                w = std::fmax(w, d);
            }
            EXPECT_LE(worst[0], 0.5);
            EXPECT_LE(worst[1], 0.1);

            options.push_back("--align");
            const std::vector<float> aligned = impulse(rate, 2 * L + 2000, options);
            ASSERT_EQ(aligned.size(), h.size());
            EXPECT_EQ(peakAt(aligned), 0u);
            for (int k = 0; k <= L; ++k) ASSERT_EQ(aligned[k], h[L + k]) << k;
        }
    }
}

// The mode is saved with the setting, read back from it, and --phase overrides it; a state in
// the analog mode is the sixteen lines it always was.
TEST_F(Linear, TheStateCarriesTheMode) {
    const int L = latencies({"--phase", "linear"}).at(48000);
    const std::string state = path("eq.state");
    const auto peakWith = [&](std::vector<std::string> options) { return peakAt(impulse(48000, 2 * L + 600, options)); };
    const struct {
        std::vector<std::string> options;
        bool linear;
    } rows[] = {
        {{"--phase", "linear", "--set", "Mid 2: Gain=2"}, true},
        {{"--phase", "LINEAR"}, true},
        {{"--phase", "analog", "--set", "Mid 2: Gain=2"}, false},
        {{}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.linear);
        std::vector<std::string> options = row.options;
        options.insert(options.end(), {"--save-state", state});
        const size_t peak = peakWith(options);
        if (row.linear)
            ASSERT_EQ(peak, size_t(L));
        else
            ASSERT_LT(peak, 200u);  // the oversampler's 63 and the bells' own delay
        const std::vector<std::string> saved = lines(slurp(state));
        ASSERT_EQ(saved.size(), row.linear ? 17u : 16u);
        if (row.linear) {
            EXPECT_EQ(saved.back(), "phase linear");
        }
        EXPECT_EQ(peakWith({"--state", state}), row.linear ? size_t(L) : peak);
        EXPECT_LT(peakWith({"--state", state, "--phase", "analog"}), 200u);
        EXPECT_EQ(peakWith({"--state", state, "--phase", "linear"}), size_t(L));
    }
    const Result bad = run(withPlugin({"render", path("impulse.wav"), path("out.wav"), "--phase", "minimum"}));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--phase takes analog or linear, not 'minimum'"), std::string::npos) << bad.err;
}

// analyse in the linear mode: the same magnitude, so the same spectra after the setting as the
// analog mode's, within what the two shapes differ by.
TEST_F(Linear, AnalyseTakesTheMode) {
    oeqtest::writeNoise(path("noise.wav"), 48000, 2, 48000 * 3, 5);
    const std::vector<std::string> sets = SETTINGS[0];
    auto spectra = [&](const char* phase) {
        const Result r = run(withSets(withPlugin({"analyse", path("noise.wav"), "--csv", "--phase", phase}), sets));
        EXPECT_EQ(r.status, 0) << r.err;
        return lines(r.out);
    };
    const std::vector<std::string> analog = spectra("analog"), linear = spectra("linear");
    ASSERT_EQ(analog.size(), linear.size());
    ASSERT_GT(analog.size(), 50u);
    for (size_t i = 1; i < analog.size(); ++i) {
        double fa, ba, aa, da, fl, bl, al, dl;
        ASSERT_EQ(std::sscanf(analog[i].c_str(), "%lf,%lf,%lf,%lf", &fa, &ba, &aa, &da), 4);
        ASSERT_EQ(std::sscanf(linear[i].c_str(), "%lf,%lf,%lf,%lf", &fl, &bl, &al, &dl), 4);
        EXPECT_EQ(ba, bl) << fa;  // before the setting: the same file
        EXPECT_NEAR(dl, da, 0.1) << fa;
    }
}

}  // namespace
