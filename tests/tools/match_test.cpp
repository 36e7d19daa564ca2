// ostrel-eq match, run as a user would: references made by our own plug-in and by another
// equalizer from pink noise, a reference that is only louder, the options and the errors.

#include <gtest/gtest.h>

#include "dsp/spectrum.h"
#include "tests/dsp/pink_noise.h"
#include "tests/support/sound_files.h"
#include "tests/tools/cli_run.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace oeqclitest;

constexpr int RATE = 48000;

class Match : public testing::Test {
protected:
    void SetUp() override {
        dir_ = ::testing::TempDir() + "oeq_match_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(std::system(("mkdir -p " + quote(dir_)).c_str()), 0);
        // Pink noise, a different draw on each channel: its mid and side are pink too.
        const std::vector<float> l = oeqtest::pinkNoise(1 << 18, RATE, 0.1, 1), r = oeqtest::pinkNoise(1 << 18, RATE, 0.1, 2);
        std::vector<float> x(2 * l.size());
        for (size_t i = 0; i < l.size(); ++i) x[2 * i] = l[i], x[2 * i + 1] = r[i];
        oeqtest::writeWav(path("pink.wav"), RATE, 2, x);
    }
    void TearDown() override { std::system(("rm -rf " + quote(dir_)).c_str()); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs a command and expects it to succeed.
    Result ok(const std::vector<std::string>& args) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        return r;
    }

    std::string dir_;
};

// Levels in 1/3-octave bands from 40 Hz to 16 kHz of a file's two halves: mid and side, or
// (with `leftRight`) the channels.
struct Halves {
    std::vector<double> first, second;
};
Halves thirdOctaves(const std::string& file, bool leftRight = false) {
    SF_INFO info{};
    const std::vector<float> x = oeqtest::readWav(file, info);
    EXPECT_EQ(info.channels, 2) << file;
    oeq::Spectrum a(info.samplerate, oeq::Spectrum::Mode::Average), b(info.samplerate, oeq::Spectrum::Mode::Average);
    std::vector<float> m(x.size() / 2), s(x.size() / 2);
    for (size_t i = 0; i < m.size(); ++i) {
        const float l = x[2 * i], r = x[2 * i + 1];
        m[i] = leftRight ? l : 0.5f * (l + r);
        s[i] = leftRight ? r : 0.5f * (l - r);
    }
    a.push(m.data(), m.size());
    b.push(s.data(), s.size());
    Halves h;
    for (double f = 40.0; f <= 16000.0 * 1.01; f *= std::pow(2.0, 1.0 / 3.0)) {
        // A third of an octave is two sixths.
        auto third = [&](const oeq::Spectrum& sp) {
            return 10 * std::log10(std::pow(10, sp.bandDb(f * std::pow(2, -1.0 / 12)) / 10) +
                                   std::pow(10, sp.bandDb(f * std::pow(2, 1.0 / 12)) / 10));
        };
        h.first.push_back(third(a));
        h.second.push_back(third(b));
    }
    return h;
}

// The largest difference between two level curves after their mean difference comes off:
// the tone, without the level the match leaves alone.
double toneError(const std::vector<double>& a, const std::vector<double>& b) {
    double mean = 0;
    for (size_t i = 0; i < a.size(); ++i) mean += a[i] - b[i];
    mean /= a.size();
    double worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::fmax(worst, std::fabs(a[i] - b[i] - mean));
    return worst;
}

// The values of a saved state, by id.
std::vector<double> stateValues(const std::string& text) {
    std::vector<double> v(31, NAN);
    for (const std::string& l : lines(text)) {
        const size_t eq = l.find('=');
        const int id = std::atoi(l.c_str());
        if (eq != std::string::npos && id >= 0 && id < 31) v[id] = std::atof(l.c_str() + eq + 1);
    }
    return v;
}

// "Fit: … X dB before, Y dB after" for each half.
std::vector<std::pair<double, double>> fitLine(const std::string& out) {
    std::vector<std::pair<double, double>> v;
    for (const std::string& l : lines(out)) {
        if (l.rfind("Fit:", 0) != 0) continue;
        for (size_t at = 0; (at = l.find(" dB before, ", at)) != std::string::npos; at += 12) {
            const size_t start = l.rfind(' ', at - 1) + 1;
            v.push_back({std::atof(l.c_str() + start), std::atof(l.c_str() + at + 12)});
        }
    }
    return v;
}

// A reference made by our own plug-in from the noise: the match finds a setting that makes the
// noise sound as the reference does, within 0.5 dB in every third of an octave, in each half.
TEST_F(Match, RecoversOurOwnSettings) {
    struct Row {
        const char* edition;
        std::vector<std::string> sets;
    };
    const Row rows[] = {
        {"stereo", {"Mid 2: Gain=+4 dB", "Low: Gain=-3 dB", "High: Gain=+2 dB"}},
        {"stereo",
         {"Mid 1: Gain=-5 dB", "Mid 1: Frequency=200 Hz", "Mid 3: Gain=+6 dB", "Mid 3: Frequency=6 kHz",
          "Mid 3: Q=Q 2", "High: Frequency=8 kHz", "High: Gain=-3 dB", "Low: Frequency=100 Hz"}},
        {"ms", {"M Mid 2: Gain=+3 dB", "M Mid 2: Frequency=2 kHz", "S Low: Gain=-6 dB", "S Low: Frequency=100 Hz",
                "S High: Gain=+4 dB", "S Mid 1: Gain=-2 dB"}},
        {"lr", {"L Mid 3: Gain=+3 dB", "R Mid 1: Gain=-4 dB", "R Mid 1: Frequency=300 Hz"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.edition);
        std::vector<std::string> render = {"render", path("pink.wav"), path("ref.wav"), "--align", "--edition", r.edition};
        for (const std::string& s : r.sets) render.insert(render.end(), {"--set", s});
        ok(render);
        ok({"match", path("ref.wav"), path("pink.wav"), "--edition", r.edition, "--save-state", path("state.txt")});
        ok({"render", path("pink.wav"), path("out.wav"), "--align", "--edition", r.edition, "--state", path("state.txt")});
        const bool lr = std::string(r.edition) == "lr";
        const Halves want = thirdOctaves(path("ref.wav"), lr), got = thirdOctaves(path("out.wav"), lr);
        const double first = toneError(got.first, want.first), second = toneError(got.second, want.second);
        // The figures, for whoever reads the test's XML report.
        RecordProperty(std::string(r.edition) + "_" + std::to_string(&r - rows) + "_worst_third_octave_db",
                       std::to_string(std::string(r.edition) == "stereo" ? first : std::fmax(first, second)));
        EXPECT_LE(first, 0.5);
        if (std::string(r.edition) != "stereo") {
            EXPECT_LE(second, 0.5);
        }
    }
}

// Another equalizer's curve (sox's) is not one the panel can make exactly; the match still
// takes most of the difference away.
TEST_F(Match, ComesCloseToAnotherEqualizer) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    ASSERT_EQ(std::system(("sox " + quote(path("pink.wav")) + " " + quote(path("sox.wav")) +
                           " equalizer 1500 1q +4 bass -5 100 treble +3 6000 2>/dev/null")
                              .c_str()),
              0);
    const Result r = ok({"match", path("sox.wav"), path("pink.wav")});
    const auto fit = fitLine(r.out);
    ASSERT_EQ(fit.size(), 1u) << r.out;
    RecordProperty("rms_before_db", std::to_string(fit[0].first));
    RecordProperty("rms_after_db", std::to_string(fit[0].second));
    EXPECT_GT(fit[0].first, 1.0);
    EXPECT_LE(fit[0].second, fit[0].first / 3) << r.out;
}

// Level is not tone: a reference that is only louder gives a flat setting and says by how much.
TEST_F(Match, LouderIsNotBrighter) {
    SF_INFO info{};
    std::vector<float> x = oeqtest::readWav(path("pink.wav"), info);
    for (float& v : x) v *= 2.0f;  // +6.02 dB
    oeqtest::writeWav(path("louder.wav"), RATE, 2, x);
    const Result r = ok({"match", path("louder.wav"), path("pink.wav")});
    EXPECT_NE(r.out.find("the reference is +6.0 dB"), std::string::npos) << r.out;
    for (const char* gain : {"Low: Gain=", "Mid 1: Gain=", "Mid 2: Gain=", "Mid 3: Gain=", "High: Gain="}) {
        const size_t at = r.out.find(gain);
        ASSERT_NE(at, std::string::npos) << gain;
        const std::string value = r.out.substr(at + std::string(gain).size(), 8);
        EXPECT_TRUE(value.rfind("+0.0 dB", 0) == 0 || value.rfind("-0.0 dB", 0) == 0) << gain << value;
    }
}

// --keep holds a control where it is, --amount 0 asks for nothing, and the same files give the
// same setting, bit for bit.
TEST_F(Match, KeepAmountAndTheSameAnswer) {
    ok({"render", path("pink.wav"), path("ref.wav"), "--align", "--set", "Low: Gain=-4 dB", "--set", "Mid 2: Gain=+3 dB"});
    const Result kept = ok({"match", path("ref.wav"), path("pink.wav"), "--keep", "Low: Gain", "--keep", "Mid 2: Q",
                            "--set", "Mid 2: Q=7", "--save-state", path("kept.txt")});
    EXPECT_EQ(kept.out.find("\"Low: Gain="), std::string::npos) << kept.out;
    EXPECT_EQ(kept.out.find("\"Mid 2: Q="), std::string::npos) << kept.out;
    const std::string state = slurp(path("kept.txt"));
    const std::vector<double> held = stateValues(state);
    EXPECT_EQ(held[0], 0.0) << state;
    EXPECT_EQ(held[6], 7.0) << state;
    EXPECT_NE(held[5], 0.0) << "Mid 2 still takes the boost\n" << state;

    ok({"match", path("ref.wav"), path("pink.wav"), "--amount", "0", "--save-state", path("none.txt")});
    const std::vector<double> flat = stateValues(slurp(path("none.txt")));
    for (int gain : {0, 2, 5, 8, 11}) EXPECT_EQ(flat[gain], 0.0) << gain;

    const Result again = ok({"match", path("ref.wav"), path("pink.wav"), "--keep", "Low: Gain", "--keep", "Mid 2: Q",
                             "--set", "Mid 2: Q=7", "--save-state", path("again.txt")});
    EXPECT_EQ(again.out, kept.out);
    EXPECT_EQ(slurp(path("again.txt")), state);
}

// The errors are render's; files at different rates are each analysed at their own.
TEST_F(Match, FilesItCannotUse) {
    oeqtest::writeWav(path("short.wav"), RATE, 2, std::vector<float>(2 * 1000, 0.1f));
    SF_INFO info{};
    const std::vector<float> x = oeqtest::readWav(path("pink.wav"), info);
    std::vector<float> slow(x.begin(), x.begin() + 2 * 44100 * 3);
    oeqtest::writeWav(path("slow.wav"), 44100, 2, slow);
    struct Row {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Row rows[] = {
        {{"match", path("missing.wav"), path("pink.wav")}, 1, "cannot read"},
        {{"match", path("pink.wav"), path("short.wav")}, 1, "shorter than one analysis frame"},
        {{"match", path("pink.wav")}, 2, "needs a reference file and the mix"},
        {{"match", path("pink.wav"), path("pink.wav"), "--amount", "150"}, 2, "--amount takes a percentage"},
        {{"match", path("pink.wav"), path("pink.wav"), "--keep", "Nonsense"}, 2, "unknown parameter"},
        {{"match", path("pink.wav"), path("pink.wav"), "--edition", "quad"}, 2, "--edition takes"},
        {{"match", path("slow.wav"), path("pink.wav")}, 0, ""},
    };
    for (const Row& r : rows) {
        const Result got = run(r.args);
        EXPECT_EQ(got.status, r.status) << r.args.back() << ": " << got.err;
        EXPECT_NE(got.err.find(r.says), std::string::npos) << got.err;
    }
}

}  // namespace
