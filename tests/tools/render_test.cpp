// ostrel-eq render and response, run as a user would, on files made here.

#include <gtest/gtest.h>

#include "tests/tools/cli_run.h"

#include <sndfile.h>

#include <cmath>
#include <dirent.h>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace oeqclitest;

// Frames by which the output trails the input at 48 kHz when --align is not given; in stereo that
// is 2 × 63 = 126 leading zero samples before the input starts.
constexpr int LATENCY_48K = 63;

// A sound file held in memory: a libsndfile format code, a channel count, a rate and the samples.
// The defaults are a stereo 48 kHz float WAV.
struct Sound {
    int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    int channels = 2;
    int rate = 48000;
    std::vector<float> samples;  // interleaved
    // Whole frames only, by integer division: 6000 samples in 2 channels give 3000 frames.
    size_t frames() const { return samples.size() / channels; }
};

// A fatal assertion in this helper leaves only the helper, so the calling test goes on after a
// failed open.
void writeSound(const std::string& path, const Sound& s) {
    SF_INFO info{};
    info.samplerate = s.rate;
    info.channels = s.channels;
    info.format = s.format;
    // With SFM_WRITE, libsndfile takes rate, channels and format from info; sf_strerror(nullptr)
    // reports why the open failed.
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
    // Checks that every frame was written, not just some of them.
    EXPECT_EQ(sf_writef_float(f, s.samples.data(), s.frames()), static_cast<sf_count_t>(s.frames()));
    sf_close(f);
}

// When the open fails, records a non-fatal failure and returns a Sound with no samples and the
// default fields.
Sound readSound(const std::string& path) {
    SF_INFO info{};
    Sound s;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
        return s;
    }
    // The fields come from the file, so a test compares against what was really stored, for
    // example FLAC with 16-bit PCM.
    s.format = info.format;
    s.channels = info.channels;
    s.rate = info.samplerate;
    // The buffer is sized to frames × channels before the read fills it.
    s.samples.resize(info.frames * info.channels);
    // Read as float, libsndfile scales integer formats to about -1..1 by default, so all formats
    // compare on one scale.
    sf_readf_float(f, s.samples.data(), info.frames);
    sf_close(f);
    return s;
}

// Noise with a different sine in each channel: loud enough to use the top bits of a 16-bit file,
// so a sample moved by one step shows, and so does a swapped or duplicated channel.
Sound testSignal(int channels, size_t frames, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT, int rate = 48000) {
    // Aggregate order follows the fields: format, channels, rate, samples.
    Sound s{format, channels, rate, {}};
    // A fixed seed makes every call with the same arguments give the same samples; the check that
    // the input file is untouched relies on this.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    // Channel c is a sine of 0.01 × (c + 1) radians per sample at amplitude 0.6, plus up to ±0.3
    // of noise, so peaks stay within ±0.9. At i = 100, channel 0 gives 0.6 × sin(1.0) ≈ 0.505
    // before the noise.
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.samples.push_back(0.6f * std::sin(0.01f * (c + 1) * i) + noise(rng));
    return s;
}

// The same tone in both channels at amplitude 0.01. Even the +24 dB clamp row only raises it to
// 0.01 × 10^(24/20) ≈ 0.158, well below full scale.
Sound sine(double hz, size_t frames, int rate = 48000) {
    Sound s{SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, rate, {}};
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) s.samples.push_back(static_cast<float>(0.01 * std::sin(2 * M_PI * hz * i / rate)));
    return s;
}

// Mean power over all channels from fromFrame on, in dB. A 0.01 sine has a mean square of 0.00005,
// which gives about -43.0 dB.
double rmsDb(const Sound& s, size_t fromFrame) {
    double sum = 0;
    for (size_t k = fromFrame * s.channels; k < s.samples.size(); ++k) sum += double(s.samples[k]) * s.samples[k];
    // The divisor counts only the samples from the starting index on.
    return 10 * std::log10(sum / (s.samples.size() - fromFrame * s.channels));
}

// The plug-in option goes right after the command word, so args must already hold that word:
// "render in out" becomes "render --plugin PATH in out".
std::vector<std::string> withPlugin(std::vector<std::string> args) {
    args.insert(args.begin() + 1, {"--plugin", OEQ_PLUGIN_PATH});
    return args;
}

// Each test gets its own directory under the gtest temporary folder, named with the process id so
// that concurrent runs do not share files.
class Render : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ::testing::TempDir() + "oeq_render_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0755);
    }
    void TearDown() override {
        // Only plain entries are unlinked, and rmdir needs an empty directory. A test that makes a
        // subdirectory has to remove it itself.
        for (const std::string& name : entries()) unlink(path(name).c_str());
        rmdir(dir_.c_str());
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // A sorted set of names without "." and "..". Tests compare it with an exact set to show that
    // no stray or temporary file was left behind.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }

    std::string dir_;
};

// Each row is rendered with the EQ bypassed and must come back sample for sample, in the input's
// format, channels and rate.
TEST_F(Render, BypassGivesTheInputBackDelayedByTheLatencyUnlessAligned) {
    const struct {
        int channels;
        int format;
        int rate;
        bool align;
        // Frames of leading silence expected in the output: LATENCY_48K when unaligned at 48 kHz,
        // otherwise 0.
        int shift;
    } rows[] = {
        {2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, true, 0},
        {2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, false, LATENCY_48K},
        {1, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, true, 0},
        {2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, true, 0},
        {1, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, false, LATENCY_48K},
        {2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, false, 0},  // no oversampling, no latency
    };
    // Every row reuses the names "in" and "out" and overwrites the previous row's files.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.channels) + " ch, format " + std::to_string(row.format) + ", " +
                     std::to_string(row.rate) + " Hz" + (row.align ? ", aligned" : ""));
        // "in" has no extension, so the format comes from the row alone; the output, also without
        // an extension, keeps that format.
        writeSound(path("in"), testSignal(row.channels, 3000, row.format, row.rate));
        // What the file holds, which for an integer format is not quite what was written.
        const Sound in = readSound(path("in"));
        // The full choice name is given, since a partial one such as "Off" is refused.
        std::vector<std::string> args = {"render", path("in"), path("out"), "--set", "EQ on=Off (bypass)"};
        if (row.align) args.push_back("--align");
        const Result r = run(withPlugin(args));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;  // no progress bar when stderr is not a terminal
        const Sound out = readSound(path("out"));
        EXPECT_EQ(out.format, in.format);
        EXPECT_EQ(out.channels, in.channels);
        EXPECT_EQ(out.rate, in.rate);
        // The output keeps the input's length, so the last shifted frames of the input fall off
        // the end.
        ASSERT_EQ(out.frames(), in.frames());
        // The shift in samples: for the stereo unaligned row, 63 × 2 = 126 zeros, then out[126 +
        // k] must equal in[k].
        const size_t shift = row.shift * in.channels;
        for (size_t k = 0; k < shift; ++k) ASSERT_EQ(out.samples[k], 0.0f) << "sample " << k;
        // Exact equality: bypass must leave every value as it was, including 16- and 24-bit values
        // read back as float.
        for (size_t k = 0; k + shift < in.samples.size(); ++k)
            ASSERT_EQ(out.samples[k + shift], in.samples[k]) << "sample " << k;
        // Only the two named files remain, so the render left no temporary file.
        EXPECT_EQ(entries(), (std::set<std::string>{"in", "out"}));
    }
}

// The output's name says what kind of file it is; the input's sample format stays where that
// file can hold it. The sound is the same as in a file of the input's own format.
TEST_F(Render, TheOutputIsTheKindOfFileItsNameSays) {
    // Shorthands for the two formats that several rows use.
    const int FLOAT_WAV = SF_FORMAT_WAV | SF_FORMAT_FLOAT, FLAC_16 = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    const struct {
        int in;
        const char* inName;
        const char* outName;
        int out;
        const char* warning;  // after "ostrel-eq: warning: OUT "
        double step;          // the largest difference from the input format's render; < 0: lossy, not compared
    } rows[] = {
        {SF_FORMAT_OGG | SF_FORMAT_VORBIS, "x.ogg", "y.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, nullptr, -1},
        {FLAC_16, "x.flac", "y.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, nullptr, 0},
        {FLOAT_WAV, "x.wav", "y.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, nullptr, 0},
        {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "x.aiff", "y.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, nullptr, 0},
        {FLOAT_WAV, "x.wav", "y.FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
         "is written as 24-bit FLAC: float to 24-bit loses resolution", std::ldexp(1.0, -24)},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_32, "x.wav", "y.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
         "is written as 24-bit FLAC: 32-bit to 24-bit loses resolution", std::ldexp(1.0, -24)},
        {FLAC_16, "x.flac", "y.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "is written as Vorbis, a lossy format", -1},
        {FLAC_16, "x.flac", "y", FLAC_16, nullptr, 0},
        {FLAC_16, "x.flac", "y.master", FLAC_16, nullptr, 0},
    };
    // Each row renders with a +3 dB bell and --align, then checks the output's format and, for
    // lossless rows, its samples.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.inName) + " to " + row.outName);
        writeSound(path(row.inName), testSignal(2, 6000, row.in));
        // Both renders in a row use the same settings, so any difference between them comes only
        // from the output format.
        const std::vector<std::string> sets = {"--set", "Mid 2: Gain=+3 dB", "--align"};
        // Renders the row's input to the given path with those settings and returns the run's
        // result.
        auto render = [&](const std::string& out) {
            std::vector<std::string> args = {"render", path(row.inName), out};
            args.insert(args.end(), sets.begin(), sets.end());
            return run(withPlugin(args));
        };
        const Result r = render(path(row.outName));
        ASSERT_EQ(r.status, 0) << r.err;
        // Expects stderr to be exactly one warning line naming the output path when the row has a
        // warning, and empty otherwise.
        EXPECT_EQ(r.err, row.warning ? "ostrel-eq: warning: " + path(row.outName) + " " + row.warning + "\n" : "");
        const Sound out = readSound(path(row.outName));
        // The hex form makes a mismatched format code readable as container and sample bits.
        EXPECT_EQ(out.format, row.out) << std::hex << out.format;
        EXPECT_EQ(out.channels, 2);
        ASSERT_EQ(out.frames(), 6000u);
        // The bound for the 24-bit rows is 2^-24, half of a 24-bit step of 2^-23, which is what
        // rounding to the nearest step may cost. A bound of 0 requires identical samples.
        if (row.step >= 0) {
            // The same render into the input's own format, which has no extension to change it.
            ASSERT_EQ(render(path("same")).status, 0);
            const Sound same = readSound(path("same"));
            ASSERT_EQ(same.samples.size(), out.samples.size());
            for (size_t k = 0; k < out.samples.size(); ++k)
                ASSERT_LE(std::fabs(out.samples[k] - same.samples[k]), row.step) << "sample " << k;
        }
        // Files are cleared between rows so that "same" and the previous outputs cannot carry
        // over.
        for (const std::string& name : entries()) unlink(path(name).c_str());
    }
}

// Each row renders a tone and compares the output level with the input level, in dB.
TEST_F(Render, SettingsChangeTheLevel) {
    const struct {
        std::vector<std::string> sets;
        // The tone frequency, placed where the tested band acts.
        double hz;
        // The expected change in level, in dB.
        double db;
    } rows[] = {
        {{"Output level (dB)=-6"}, 1000, -6.0},
        {{"15=+6.0 dB"}, 1000, 6.0},               // an id and a value text
        {{"Output level (dB)=100"}, 1000, 24.0},   // the plug-in clamps
        {{"Mid 2: Gain=5"}, 391.01, 12.0},         // the bell's centre at range ±12 dB
        {{"Mid 2: Gain=+3 dB"}, 391.01, 3.0},      // a value as the knob shows it
        {{"Range (unit version)=+/-20 dB", "Mid 2: Gain=-5"}, 391.01, -20.0},
        {{"Low: Frequency=100 Hz bell", "Low: Gain=5"}, 100, 12.0},
        {{"Mid 2: Gain=5", "EQ on=0"}, 391.01, 0.0},
    };
    for (const auto& row : rows) {
        std::string shown;
        for (const std::string& s : row.sets) shown += s + "; ";
        SCOPED_TRACE(shown);
        // 24000 frames: half a second at 48 kHz.
        const Sound tone = sine(row.hz, 24000);
        writeSound(path("in.wav"), tone);
        // --align keeps the measured window on the same frames of the tone.
        std::vector<std::string> args = {"render", path("in.wav"), path("out.wav"), "--align"};
        // Settings go in the row's order, so a range set before a gain changes how that gain is
        // read.
        for (const std::string& s : row.sets) args.insert(args.end(), {"--set", s});
        const Result r = run(withPlugin(args));
        ASSERT_EQ(r.status, 0) << r.err;
        // Only frames 12000 to 23999 are measured, with a 0.1 dB margin. For the -6 dB row, -43.0
        // dB in must come out near -49.0 dB.
        EXPECT_NEAR(rmsDb(readSound(path("out.wav")), 12000) - rmsDb(tone, 12000), row.db, 0.1);
    }
}

// Every bad request must exit non-zero with a message that starts with the command's prefix, and
// must leave the directory as it was.
TEST_F(Render, FailuresExitNonZeroAndLeaveNoOutput) {
    writeSound(path("in.wav"), testSignal(2, 1000));
    writeSound(path("three.wav"), testSignal(3, 1000));
    {
        // The braces close the stream, so the text reaches the file before any run reads it.
        std::ofstream(path("text.wav")) << "not a sound file\n";
    }
    // The directory before any run. Every row is compared with it, so a partial output file fails
    // the row.
    const std::set<std::string> before = entries();
    const std::string IN = path("in.wav"), OUT = path("out.wav"), MISSING = path("missing.wav");
    const int SYNTAX = 2, BAD_ARGUMENT = 3;  // both exit 2; only a syntax error adds the usage text
    const struct {
        std::vector<std::string> args;
        // 1 stands for a failure found at run time, which exits 1. The other kinds exit 2.
        int kind;
        const char* says = nullptr;  // part of the message
    } rows[] = {
        {{"render", IN}, SYNTAX},
        {{"render", IN, OUT, "--bogus"}, SYNTAX},
        {{"render", IN, OUT, "--set"}, SYNTAX},
        {{"render", IN, OUT, "--set", "Mid 2: Gain"}, SYNTAX},
        {{"render", IN, OUT, "--set", "Mid 9: Gain=1"}, BAD_ARGUMENT},
        {{"render", IN, OUT, "--set", "99=1"}, BAD_ARGUMENT},
        {{"render", IN, OUT, "--set", "Mid 2: Gain=nan"}, BAD_ARGUMENT},
        {{"render", IN, OUT, "--set", "Mid 2: Gain=loud"}, BAD_ARGUMENT},
        {{"render", IN, OUT, "--set", "EQ on=Off"}, BAD_ARGUMENT},  // not a whole choice: the plug-in would read 0
        {{"render", IN, OUT, "--set", "Mid 2: Gain=+30 dB"}, BAD_ARGUMENT, "-12 dB to +12 dB"},
        {{"render", IN, IN}, BAD_ARGUMENT},
        {{"render", IN, dir_ + "/./in.wav"}, BAD_ARGUMENT},
        {{"render", MISSING, OUT}, 1},
        {{"render", path("text.wav"), OUT}, 1},
        {{"render", path("three.wav"), OUT}, 1},
        {{"render", IN, OUT, "--state", MISSING}, 1},
        {{"render", IN, OUT, "--state", "/dev/zero"}, 1, "larger than the 65536 bytes a saved state can have"},
        {{"render", IN, OUT, "--state", dir_}, 1, "Is a directory"},
        {{"render", IN, OUT, "--save-state", path("no/such/dir")}, 1},
        {{"render", IN, path("no/such/dir.wav")}, 1},
    };
    for (const auto& row : rows) {
        std::string shown;
        for (const std::string& a : row.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const Result r = run(withPlugin(row.args));
        EXPECT_EQ(r.status, row.kind == 1 ? 1 : 2) << r.err;
        // rfind with position 0 checks for a prefix: the message must start with "ostrel-eq:
        // render: ".
        EXPECT_EQ(r.err.rfind("ostrel-eq: render: ", 0), 0u) << r.err;
        if (row.kind == SYNTAX) {
            EXPECT_NE(r.err.find("usage: ostrel-eq"), std::string::npos) << r.err;
        } else {
            // A failure other than a syntax error gives a single line and no usage text.
            EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
        }
        if (row.says) {
            EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
        }
        EXPECT_EQ(entries(), before);
    }
    // Regenerated with the same seed, the signal must match the input file exactly, so no row
    // touched it.
    EXPECT_EQ(readSound(IN).samples, testSignal(2, 1000).samples);
}

// Saves the state of a render, checks its lines, then uses it through the response command.
TEST_F(Render, SavedStateHoldsTheClampedSettingAndLoadsAsAPreset) {
    writeSound(path("in.wav"), testSignal(2, 600));
    const std::string state = path("eq.state");
    const Result r = run(withPlugin({"render", path("in.wav"), path("out.wav"), "--set", "Mid 2: Gain=2.5", "--set",
                                     "Mid 2: Q=50", "--save-state", state}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> saved = lines(slurp(state));
    // Sixteen "id=value" lines; for the two ids checked, the line index equals the id.
    ASSERT_EQ(saved.size(), 16u);
    EXPECT_EQ(saved[5], "5=2.5");
    // Q was asked as 50 but is saved as 10, the value after clamping.
    EXPECT_EQ(saved[6], "6=10");

    // Runs "response" with the plug-in and the given options, expects success and returns stdout.
    auto response = [](std::vector<std::string> args) {
        args.insert(args.begin(), "response");
        const Result res = run(withPlugin(args));
        EXPECT_EQ(res.status, 0) << res.err;
        return res.out;
    };
    const std::string flat = response({});
    const std::string fromState = response({"--state", state});
    EXPECT_NE(fromState, flat);
    // The state gives the same curve as setting the clamped value directly.
    EXPECT_EQ(fromState, response({"--set", "Mid 2: Gain=2.5", "--set", "Mid 2: Q=10"}));
    // --set applies after the preset.
    EXPECT_EQ(response({"--state", state, "--set", "Mid 2: Gain=0"}), flat);

    // A state that holds both A/B settings plays the one heard, and is saved again with both.
    const std::string both = path("ab.state");
    // Appends two lines of the form "B id value" to a copy of the saved state. The temporary
    // stream flushes when the statement ends.
    std::ofstream(both) << slurp(state) << "B 5 -5\nB 11 5\n";
    // The B lines leave the curve as it was, because only the other set is heard.
    EXPECT_EQ(response({"--state", both}), fromState);
    ASSERT_EQ(run(withPlugin({"render", path("in.wav"), path("out2.wav"), "--state", both, "--save-state", path("again.state")}))
                  .status,
              0);
    const std::vector<std::string> again = lines(slurp(path("again.state")));
    // Thirty-two lines: the first sixteen repeat the earlier save, and the second sixteen hold the
    // B set, where ids 5 and 11 keep the values given.
    ASSERT_EQ(again.size(), 32u);
    EXPECT_EQ(std::vector<std::string>(again.begin(), again.begin() + 16), saved);
    EXPECT_EQ(again[16 + 5], "B 5 -5");
    EXPECT_EQ(again[16 + 11], "B 11 5");
}

// Audio and state are committed together: when the second cannot be, the first is taken back
// and an older file at its name survives.
TEST_F(Render, AFailedCommitLeavesEveryOlderFileAsItWas) {
    // Four mono 16-bit frames, only 8 bytes of audio, keep the audio file under the 200-byte
    // limit.
    writeSound(path("in.wav"), testSignal(1, 4, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // Older files with known text; each row checks that the text is still there.
    std::ofstream(path("out.wav")) << "older audio";
    std::ofstream(path("eq.state")) << "older state";
    // A directory in the state's place, so the state cannot be written at that name.
    mkdir(path("taken").c_str(), 0755);
    // Ignoring SIGXFSZ turns the size limit into a short write and then EFBIG.
    const std::string limited = "--ignore-signal=XFSZ prlimit --fsize=200";
    // Values of many digits make the state longer than the limit; the audio file stays under it.
    std::vector<std::string> longState;
    for (const char* id : {"0", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "15"})
        longState.insert(longState.end(), {"--set", std::string(id) + "=0.1"});
    // Each row gives a label, the state path, the prefix for the run and the exact message
    // expected.
    const struct {
        const char* what;
        std::string state;
        std::string env;
        std::string says;
    } rows[] = {
        {"state written short", path("eq.state"), limited, "cannot write " + path("eq.state") + ": File too large"},
        {"state renamed onto a folder", path("taken"), "", "cannot write " + path("taken") + ": Is a directory"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> args = {"render", path("in.wav"), path("out.wav"), "--save-state", row.state};
        args.insert(args.end(), longState.begin(), longState.end());
        // The second argument is given to the run helper with the command, so the first row runs
        // under the file-size limit.
        const Result r = run(withPlugin(args), row.env);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ostrel-eq: render: " + row.says + "\n");
        EXPECT_EQ(slurp(path("out.wav")), "older audio");
        EXPECT_EQ(slurp(path("eq.state")), "older state");
        // The exact set of names: neither a new output nor a temporary file may remain.
        EXPECT_EQ(entries(), (std::set<std::string>{"in.wav", "out.wav", "eq.state", "taken"}));
    }
    // TearDown only unlinks files, so the folder is removed here.
    rmdir(path("taken").c_str());
}

// Samples the plug-in takes as silence are counted as the file is read: NaN and infinities,
// and doubles too large for a float.
TEST_F(Render, NonFiniteInputIsCountedInOneWarning) {
    const double inf = INFINITY;
    const struct {
        int format;
        std::vector<double> start;  // the first samples, before a quiet tone
        // Expected count. In the double row, ±1e300 are beyond float range and NaN and -inf are
        // not finite, which makes 4; ±3e38 still fit in a float and are not counted.
        int count;
    } rows[] = {
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT, {NAN, inf, -inf, 0.5}, 3},
        {SF_FORMAT_WAV | SF_FORMAT_DOUBLE, {1e300, -1e300, NAN, -inf, 3e38, -3e38}, 4},
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT, {0.5, -0.5}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.count) + " in format " + std::to_string(row.format));
        // The samples are interleaved stereo. The start lists have even lengths, so the 4000 tone
        // samples add exactly 2000 frames.
        std::vector<double> samples = row.start;
        for (size_t i = 0; i < 4000; ++i) samples.push_back(0.1 * std::sin(0.05 * i));
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 2;
        info.format = row.format;
        // Written directly with sf_writef_double, because writeSound holds floats and could not
        // store values like 1e300.
        SNDFILE* f = sf_open(path("in.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(sf_writef_double(f, samples.data(), samples.size() / 2), static_cast<sf_count_t>(samples.size() / 2));
        sf_close(f);

        // Neither --align nor settings: only the warning and the finite output are checked.
        const Result r = run(withPlugin({"render", path("in.wav"), path("out.wav")}));
        ASSERT_EQ(r.status, 0) << r.err;
        // Exactly one warning line carrying the total count, or nothing when the count is 0.
        EXPECT_EQ(r.err, row.count ? "ostrel-eq: warning: " + std::to_string(row.count) +
                                         " non-finite input samples were treated as silence\n"
                                   : "");
        const Sound out = readSound(path("out.wav"));
        EXPECT_EQ(out.samples.size(), samples.size());
        // Every output sample must be finite, including those made from the counted input.
        for (float v : out.samples) ASSERT_TRUE(std::isfinite(v));
    }
}

}  // namespace

// The install's last step: a generated signal rendered with an audible setting.
TEST_F(Render, DemoWritesTheSignalAndAnAudiblyEqualizedCopy) {
    // The demo command is given the plug-in after its own name and writes into the test directory.
    const Result r = run({"demo", "--plugin", OEQ_PLUGIN_PATH, "--dir", dir_});
    ASSERT_EQ(r.status, 0) << r.err;
    // stdout must name the path of the equalized file.
    EXPECT_NE(r.out.find(path("ostrel-eq-demo-eq.wav")), std::string::npos) << r.out;
    EXPECT_EQ(entries(), (std::set<std::string>{"ostrel-eq-demo-dry.wav", "ostrel-eq-demo-eq.wav"}));
    const Sound dry = readSound(path("ostrel-eq-demo-dry.wav"));
    const Sound wet = readSound(path("ostrel-eq-demo-eq.wav"));
    ASSERT_EQ(dry.samples.size(), wet.samples.size());
    EXPECT_EQ(wet.rate, 48000);
    // The whole-file levels must differ by more than 0.5 dB, so the setting is audible.
    EXPECT_GT(std::fabs(rmsDb(wet, 0) - rmsDb(dry, 0)), 0.5);
}
