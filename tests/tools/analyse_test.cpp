// ostrel-eq analyse, run as a user would, on files made here.

#include <gtest/gtest.h>

#include "tests/dsp/pink_noise.h"
#include "tests/support/sound_files.h"
#include "tests/tools/cli_run.h"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace oeqclitest;

// One data line of analyse's CSV output: a band's frequency in Hz, then its level before and after
// processing and the difference between them, each in dB.
struct Row {
    double hz, before, after, difference;
};

// The CSV rows after the header; fails the test on anything malformed.
std::vector<Row> csvRows(const std::string& text) {
    // The first line must be the exact header; every later line must be four numbers separated by
    // single commas.
    const std::vector<std::string> rows = lines(text);
    std::vector<Row> out;
    EXPECT_FALSE(rows.empty());
    // Returning early keeps rows[0] from being read when the output is empty; the failure has
    // already been recorded.
    if (rows.empty()) return out;
    EXPECT_EQ(rows[0], "frequency_hz,before_db,after_db,difference_db");
    for (size_t i = 1; i < rows.size(); ++i) {
        Row r{};
        // The separators are read into chars and compared, so a missing or wrong separator fails
        // the check instead of being skipped over.
        char c1 = 0, c2 = 0, c3 = 0;
        std::istringstream in(rows[i]);
        EXPECT_TRUE(in >> r.hz >> c1 >> r.before >> c2 >> r.after >> c3 >> r.difference && c1 == ',' && c2 == ',' &&
                    c3 == ',')
            << rows[i];
        // A row is kept even when it fails to parse, so the callers' row counts still match the
        // output's line count.
        out.push_back(r);
    }
    return out;
}

using oeqtest::writeWav;

// Interleaved frames with the same sample in every channel; the phase depends on i / rate, so
// sine(1000, 0.5, 48000, 2, 48000) is one second of 1 kHz: 96000 floats.
std::vector<float> sine(double hz, double amplitude, int rate, int channels, size_t frames) {
    std::vector<float> x;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            x.push_back(static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    return x;
}

// Builds name --plugin PATH, then args, then a --set VALUE pair for each entry of sets, in that
// order.
std::vector<std::string> command(const std::string& name, std::vector<std::string> args,
                                 const std::vector<std::string>& sets) {
    args.insert(args.begin(), {name, "--plugin", OEQ_PLUGIN_PATH});
    for (const std::string& s : sets) args.insert(args.end(), {"--set", s});
    return args;
}

// The response's 160 points, read between them along log frequency.
class Curve {
public:
    // Skips the header line and keeps the frequency and the first value after it from each later
    // line, in the order they appear.
    explicit Curve(const std::string& csv) {
        const std::vector<std::string> rows = lines(csv);
        for (size_t i = 1; i < rows.size(); ++i) {
            double hz = 0, db = 0;
            char comma = 0;
            std::istringstream(rows[i]) >> hz >> comma >> db;
            hz_.push_back(hz);
            db_.push_back(db);
        }
    }
    size_t size() const { return hz_.size(); }
    // Finds the first point at or above hz, capped at the last one, and interpolates in log
    // frequency. For points at 100 Hz (-2 dB) and 200 Hz (0 dB), at(141.42) gives t = 0.5 and so
    // -1 dB. Beyond either end it extends the nearest pair, and it needs at least two points.
    double at(double hz) const {
        size_t i = 1;
        while (i + 1 < hz_.size() && hz_[i] < hz) ++i;
        const double t = std::log(hz / hz_[i - 1]) / std::log(hz_[i] / hz_[i - 1]);
        return db_[i - 1] + t * (db_[i] - db_[i - 1]);
    }

private:
    // Parallel vectors, one entry per curve point in CSV order.
    std::vector<double> hz_, db_;
};

// The directory name includes the pid, so cases that ctest runs as parallel processes do not share
// files.
class Analyse : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ::testing::TempDir() + "oeq_analyse_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0755);
    }
    void TearDown() override {
        // Only the names these tests write are removed, so rmdir succeeds only once nothing else
        // has been left in the directory.
        for (const char* name : {"in.wav", "three.wav", "short.wav", "text.wav"}) unlink(path(name).c_str());
        rmdir(dir_.c_str());
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

TEST_F(Analyse, PinkNoiseChangesAsTheResponseCurveSays) {
    const struct {
        int rate;
        int channels;
        std::vector<std::string> sets;
    } rows[] = {
        {48000, 2, {"Mid 2: Gain=+6 dB"}},
        {44100, 1, {"Mid 2: Gain=+6 dB"}},
        {48000, 2, {"Low: Frequency=100 Hz bell", "Low: Gain=-4 dB", "High: Gain=+3 dB"}},
    };
    for (const auto& row : rows) {
        std::string shown = std::to_string(row.rate) + " Hz, " + std::to_string(row.channels) + " ch; ";
        for (const std::string& s : row.sets) shown += s + "; ";
        SCOPED_TRACE(shown);
        // 2^19 = 524288 frames, about 10.9 s at 48 kHz.
        const int length = 1 << 19;
        std::vector<std::vector<float>> channel;
        for (int c = 0; c < row.channels; ++c) channel.push_back(oeqtest::pinkNoise(length, row.rate, 0.05, 3 + c));
        std::vector<float> samples;
        for (int i = 0; i < length; ++i)
            for (int c = 0; c < row.channels; ++c) samples.push_back(channel[c][i]);
        writeWav(path("in.wav"), row.rate, row.channels, samples);

        // analyse and response get the same --set list, so the measured change and the curve
        // describe the same settings.
        const Result analysed = run(command("analyse", {path("in.wav"), "--csv"}, row.sets));
        ASSERT_EQ(analysed.status, 0) << analysed.err;
        const Result response = run(command("response", {"--csv"}, row.sets));
        ASSERT_EQ(response.status, 0) << response.err;
        const Curve curve(response.out);
        // at() reads these points, so the curve must have all 160 before any comparison.
        ASSERT_EQ(curve.size(), 160u);

        int compared = 0;
        for (const Row& r : csvRows(analysed.out)) {
            // Bands lie at 1000·2^(k/6) Hz; k from -27 (about 44.2 Hz) to 24 (16 kHz) falls inside
            // this window, which gives the 52 checked below.
            if (r.hz < 40 || r.hz > 16000) continue;
            // A band's power averages the curve over its 1/6 octave: they part by 0.05 dB at most.
            EXPECT_NEAR(r.difference, curve.at(r.hz), 0.15) << r.hz << " Hz";
            // The difference column must be after minus before, to within the rounding of the
            // printed figures.
            EXPECT_NEAR(r.difference, r.after - r.before, 2e-6) << r.hz << " Hz";
            ++compared;
        }
        EXPECT_EQ(compared, 52);
    }
}

TEST_F(Analyse, CsvAndTableListTheSixthOctaveBands) {
    // A 1 kHz tone at -6 dBFS, bypassed: read at its level, and the same after as before.
    writeWav(path("in.wav"), 48000, 2, sine(1000, 0.5, 48000, 2, 48000));
    // In bypass the after column must match the before column, so every difference is zero.
    const std::vector<std::string> sets = {"EQ on=Off (bypass)"};
    const Result csv = run(command("analyse", {path("in.wav"), "--csv"}, sets));
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_TRUE(csv.err.empty()) << csv.err;
    const std::vector<Row> rows = csvRows(csv.out);
    // Band k runs from -33 to 25, about 22.1 Hz to 17.96 kHz, so row 33 is the 1 kHz band.
    ASSERT_EQ(rows.size(), 59u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int k = static_cast<int>(i) - 33;
        EXPECT_NEAR(rows[i].hz, 1000 * std::exp2(k / 6.0), 1e-3) << "row " << i;
        EXPECT_NEAR(rows[i].difference, 0.0, 1e-6) << rows[i].hz << " Hz";
    }
    // 20·log10(0.5) ≈ -6.02 dB, so a full-scale sine reads 0 dB in its band.
    EXPECT_NEAR(rows[33].before, 20 * std::log10(0.5), 0.02);
    // Rows 21 and 45 are two octaves below and above the tone (k = -12 and +12), so the tone must
    // not leak into them.
    EXPECT_LT(rows[21].before, -100);  // 250 Hz
    EXPECT_LT(rows[45].before, -100);  // 4 kHz

    const Result table = run(command("analyse", {path("in.wav")}, sets));
    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<std::string> text = lines(table.out);
    // The header plus one line for each of the 59 bands.
    ASSERT_EQ(text.size(), 60u);
    for (const char* column : {"freq_hz", "before_db", "after_db", "diff_db"})
        EXPECT_NE(text[0].find(column), std::string::npos) << column;
    for (size_t i = 0; i < rows.size(); ++i) {
        Row r{};
        // The table separates its columns with whitespace and uses the CSV's order; the looser
        // 1e-4 tolerance allows for how the table prints its figures.
        std::istringstream(text[i + 1]) >> r.hz >> r.before >> r.after >> r.difference;
        EXPECT_NEAR(r.hz, rows[i].hz, 1e-3);
        EXPECT_NEAR(r.before, rows[i].before, 1e-4);
        EXPECT_NEAR(r.after, rows[i].after, 1e-4);
    }
}

TEST_F(Analyse, FailuresAreThoseOfRender) {
    writeWav(path("in.wav"), 48000, 2, sine(1000, 0.5, 48000, 2, 20000));
    writeWav(path("three.wav"), 48000, 3, sine(1000, 0.5, 48000, 3, 20000));
    // 8000 frames is fewer than the 8192-sample analysis frame that the expected message names.
    writeWav(path("short.wav"), 48000, 1, sine(1000, 0.5, 48000, 1, 8000));
    {
        // The temporary stream is flushed and closed when this statement ends, before analyse
        // reads the file.
        std::ofstream(path("text.wav")) << "not a sound file\n";
    }
    const std::string IN = path("in.wav");
    // These are labels for kind, not exit codes; kind 1 covers input that cannot be used, which
    // exits with 1.
    const int SYNTAX = 2, BAD_ARGUMENT = 3;  // both exit 2; only a syntax error adds the usage text
    const struct {
        std::vector<std::string> args;
        int kind;
        const char* says;
    } rows[] = {
        {{path("missing.wav")}, 1, "cannot read"},
        {{path("text.wav")}, 1, "cannot read"},
        {{path("three.wav")}, 1, "has 3 channels"},
        {{path("short.wav")}, 1, "shorter than one analysis frame (8192 samples at 48000 Hz)"},
        {{IN, "--set", "Mid 2: Gain=loud"}, BAD_ARGUMENT, "is not a value of \"Mid 2: Gain\""},
        {{IN, "--set", "Mid 2: Gain=+30 dB"}, BAD_ARGUMENT, "-12 dB to +12 dB"},
        {{IN, "--set", "Mid 9: Gain=1"}, BAD_ARGUMENT, "unknown parameter"},
        {{IN, "--set", "Mid 2: Gain"}, SYNTAX, "--set needs NAME=VALUE"},
        {{IN, "--bogus"}, SYNTAX, "unknown option '--bogus'"},
        {{}, SYNTAX, "needs an input file"},
        {{IN, IN}, SYNTAX, "takes one file, not 2"},
    };
    for (const auto& row : rows) {
        std::string shown;
        for (const std::string& a : row.args) shown += a + " ";
        SCOPED_TRACE(shown);
        // Any --set appears inside row.args, so the sets argument stays empty.
        const Result r = run(command("analyse", row.args, {}));
        EXPECT_EQ(r.status, row.kind == 1 ? 1 : 2) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        // rfind with position 0 matches only at the start, so stderr must begin with this prefix.
        EXPECT_EQ(r.err.rfind("ostrel-eq: analyse: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
        if (row.kind == SYNTAX) {
            EXPECT_NE(r.err.find("usage: ostrel-eq"), std::string::npos) << r.err;
        } else {
            // Errors other than syntax errors must be exactly one line, with no usage text after
            // it.
            EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
        }
    }
}

}  // namespace
