// ostrel-eq preset and --preset, run as a user would, with a private data folder and home.

#include <gtest/gtest.h>

#include "tests/tools/cli_run.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace oeqclitest;

class Preset : public testing::Test {
protected:
    void SetUp() override {
        dir_ = ::testing::TempDir() + "oeq_preset_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(std::system(("mkdir -p " + quote(dir_ + "/home")).c_str()), 0);
        env_ = "XDG_DATA_HOME=" + quote(dir_ + "/data") + " HOME=" + quote(dir_ + "/home");
    }
    void TearDown() override { std::system(("rm -rf " + quote(dir_)).c_str()); }
    Result cli(const std::vector<std::string>& args) { return run(args, env_); }
    std::string presetDir() const { return dir_ + "/data/velmora/ostrel-eq/presets"; }
    // The curve `response --csv` prints.
    std::string curve(std::vector<std::string> args) {
        args.insert(args.begin(), "response");
        args.push_back("--csv");
        const Result r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    std::string dir_, env_;
};

// Saved, a preset is listed and starts a setting exactly as the values it was saved from;
// delete takes it, and its LV2 bundle, away again.
TEST_F(Preset, SaveListLoadDelete) {
    const Result saved = cli({"preset", "save", "Warm & wide", "--edition", "ms", "--preset", "Wide air", "--set",
                              "M Low: Gain=+2 dB", "--description", "for the master"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.out.find("LV2 hosts that are already running list it after they rescan their plug-ins or restart"),
              std::string::npos)
        << saved.out;
    const Result list = cli({"preset", "list", "--edition", "ms"});
    EXPECT_NE(list.out.find("user     ms      Warm & wide  - for the master"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("factory  ms      Wide air"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("stereo"), std::string::npos) << "--edition lists one edition";
    EXPECT_EQ(curve({"--edition", "ms", "--preset", "Warm & wide"}),
              curve({"--edition", "ms", "--preset", "Wide air", "--set", "M Low: Gain=+2 dB"}));
    EXPECT_NE(curve({"--edition", "ms", "--preset", "Warm & wide"}), curve({"--edition", "ms"}));
    EXPECT_EQ(std::system(("ls " + quote(dir_ + "/home/.lv2") + " | grep -q '^ostrel-eq-Warm___wide-.*\\.lv2$'").c_str()), 0);

    // A stereo preset serves the two-set editions too; a two-set one is not the stereo one's.
    ASSERT_EQ(cli({"preset", "save", "Bright", "--set", "High: Gain=+3 dB"}).status, 0);
    EXPECT_EQ(curve({"--edition", "lr", "--preset", "Bright"}), curve({"--edition", "lr", "--set", "L High: Gain=+3 dB",
                                                                       "--set", "R High: Gain=+3 dB"}));
    const Result wrong = cli({"response", "--preset", "Warm & wide"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("is for the ms edition"), std::string::npos) << wrong.err;

    ASSERT_EQ(cli({"preset", "delete", "Warm & wide"}).status, 0);
    EXPECT_EQ(cli({"preset", "list"}).out.find("Warm & wide"), std::string::npos);
    EXPECT_NE(std::system(("ls " + quote(dir_ + "/home/.lv2") + " | grep -q Warm").c_str()), 0) << "the bundle went too";
}

// Names are checked; a name in use needs --force; the factory's presets stay.
TEST_F(Preset, NamesAndClashes) {
    struct Row {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Row rows[] = {
        {{"preset", "save", ""}, 2, "needs a name"},
        {{"preset", "save", "a/b"}, 2, "no path separator"},
        {{"preset", "save", ".."}, 2, "names a folder"},
        {{"preset", "save", "tab\there"}, 2, "no control characters"},
        {{"preset", "save", std::string(101, 'x')}, 2, "at most 100 bytes"},
        {{"preset", "save", "caf\xe9"}, 2, "is UTF-8 text"},
        // Overlong forms of '/' and of 'e', a lone surrogate, a code point past U+10FFFF.
        {{"preset", "save", "a\xc0\xaf" "b"}, 2, "is UTF-8 text"},
        {{"preset", "save", "caf\xe0\x81\xa5"}, 2, "is UTF-8 text"},
        {{"preset", "save", "x\xed\xa0\x80y"}, 2, "is UTF-8 text"},
        {{"preset", "save", "x\xf4\x90\x80\x80"}, 2, "is UTF-8 text"},
        {{"preset", "save", "Caf\xc3\xa9 cr\xc3\xa8me"}, 0, "saved"},
        {{"preset", "save", "Mine"}, 0, "saved"},
        {{"preset", "save", "Mine", "--set", "Low: Gain=1"}, 2, "exists; --force replaces it"},
        {{"preset", "save", "Mine", "--set", "Low: Gain=1", "--force"}, 0, "saved"},
        {{"preset", "delete", "Gentle air"}, 2, "is a factory preset"},
        {{"preset", "delete", "Nobody's"}, 2, "no user preset called"},
        {{"preset", "rename", "x"}, 2, "takes save, list or delete"},
        {{"render", "in.wav", "out.wav", "--preset", "Mine", "--state", "s.txt"}, 2, "give one"},
        {{"response", "--preset", "Nothing like it"}, 2, "no preset called"},
    };
    for (const Row& r : rows) {
        const Result got = cli(r.args);
        EXPECT_EQ(got.status, r.status) << r.args[0] << " " << r.args.back() << ": " << got.err;
        EXPECT_NE((got.out + got.err).find(r.says), std::string::npos) << got.out << got.err;
    }
}

// A damaged file in the folder is listed with why, says why when asked for, and does not stop
// the others; match keeps its result as a preset.
TEST_F(Preset, DamagedFilesAndMatch) {
    ASSERT_EQ(cli({"preset", "save", "Good"}).status, 0);
    std::ofstream(presetDir() + "/Broken.oeqpreset") << "Ostrel EQ preset\nname: Broken\nedition: quad\n\n0=1\n";
    const Result list = cli({"preset", "list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("Broken.oeqpreset  (cannot be loaded: its edition 'quad'"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("user     stereo  Good"), std::string::npos) << list.out;
    const Result load = cli({"response", "--preset", "Broken"});
    EXPECT_EQ(load.status, 1);
    EXPECT_NE(load.err.find("cannot load the preset"), std::string::npos) << load.err;

    // Two files with a clear difference in tone, and the match kept as a preset.
    const std::string ref = dir_ + "/ref.wav", mix = dir_ + "/mix.wav";
    ASSERT_EQ(cli({"demo", "--dir", dir_}).status, 0);
    ASSERT_EQ(std::system(("mv " + quote(dir_ + "/ostrel-eq-demo-dry.wav") + " " + quote(mix) + " && mv " +
                           quote(dir_ + "/ostrel-eq-demo-eq.wav") + " " + quote(ref))
                              .c_str()),
              0);
    const Result matched = cli({"match", ref, mix, "--save-preset", "Matched", "--save-state", dir_ + "/m.txt"});
    ASSERT_EQ(matched.status, 0) << matched.err;
    EXPECT_EQ(curve({"--preset", "Matched"}), curve({"--state", dir_ + "/m.txt"}));
    EXPECT_EQ(cli({"match", ref, mix, "--save-preset", "Matched"}).status, 2);
    EXPECT_EQ(cli({"match", ref, mix, "--save-preset", "Matched", "--force"}).status, 0);
}

}  // namespace
