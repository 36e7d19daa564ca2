// The LV2 bundle as Debian's lilv tools see it: listed and described without a warning,
// valid against the LV2 schemas, and rendering what the CLAP edition renders through the
// CLI, bit for bit.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/lv2/wav_files.h"
#include "tests/tools/cli_run.h"

namespace {

using oeqclitest::quote;
using oeqclitest::slurp;

const std::string STEREO = "http://velmora.net/plugins/ostrel-eq#stereo";
const std::string MONO = "http://velmora.net/plugins/ostrel-eq#mono";

struct Output {
    int status;
    std::string out, err;
};

// A lilv tool with LV2_PATH holding our bundle alone.
Output lilv(const std::string& args) {
    const std::string base = ::testing::TempDir() + "oeq_lilv_" + std::to_string(getpid());
    const std::string cmd = "env LV2_PATH=" + quote(OEQ_LV2_PATH) + " " + args + " >" + quote(base + ".out") + " 2>" +
                            quote(base + ".err");
    const int rc = std::system(cmd.c_str());
    Output o{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(base + ".out"), slurp(base + ".err")};
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    return o;
}

bool haveLilv() { return std::system("command -v lv2apply >/dev/null 2>&1") == 0; }

#define NEED_LILV() \
    if (!haveLilv()) GTEST_SKIP() << "lilv-utils is not installed (./test.sh installs it)"

TEST(Lilv, ListsAndDescribesBothPluginsWithoutWarnings) {
    NEED_LILV();
    const Output ls = lilv("lv2ls");
    EXPECT_EQ(ls.status, 0);
    EXPECT_EQ(ls.err, "");
    EXPECT_EQ(ls.out, MONO + "\n" + STEREO + "\n");
    struct Row {
        const std::string& uri;
        int audioPorts;
    };
    for (const Row& r : {Row{STEREO, 4}, Row{MONO, 2}}) {
        SCOPED_TRACE(r.uri);
        const Output info = lilv("lv2info " + quote(r.uri));
        EXPECT_EQ(info.status, 0);
        EXPECT_EQ(info.err, "");
        for (const char* want :
             {"Has latency:       yes, reported by port 16", "Symbol:      low_gain", "Name:        Mid 2: Frequency",
              "Symbol:      output", "Minimum:     -24.000000", "Maximum:     24.000000",
              "0 = \"40 Hz bell (no button)\"", "3 = \"4 kHz bell (both buttons)\"", "1 = \"+/-12 dB\"",
              "0 = \"Off (bypass)\"", "lv2core#toggled", "lv2core#enumeration", "Symbol:      latency",
              "Symbol:      cpu_share", "Symbol:      idle", "Symbol:      notify", "ui#X11UI", "lv2core#hardRTCapable"})
            EXPECT_NE(info.out.find(want), std::string::npos) << want;
        int audio = 0;
        for (size_t at = 0; (at = info.out.find("lv2core#AudioPort", at)) != std::string::npos; ++at) ++audio;
        EXPECT_EQ(audio, r.audioPorts);
        EXPECT_NE(info.out.find("Port " + std::to_string(20 + r.audioPorts) + ":"), std::string::npos);
        // What a host reads off the ports it treats specially: the bypass, the latency,
        // the figures for the editor only, the message ports.
        struct Special {
            int port;
            const char* want;
        };
        for (const Special& p : {Special{13, "Designation: http://lv2plug.in/ns/lv2core#enabled"},
                                 Special{16, "Designation: http://lv2plug.in/ns/lv2core#latency"},
                                 Special{17, "port-props#notOnGUI"}, Special{18, "port-props#notOnGUI"},
                                 Special{19, "Designation: http://lv2plug.in/ns/lv2core#control"},
                                 Special{20, "Designation: http://lv2plug.in/ns/lv2core#control"}}) {
            const size_t from = info.out.find("\tPort " + std::to_string(p.port) + ":");
            ASSERT_NE(from, std::string::npos) << p.port;
            const std::string block = info.out.substr(from, info.out.find("\tPort ", from + 1) - from);
            EXPECT_NE(block.find(p.want), std::string::npos) << "port " << p.port << ": " << p.want;
        }
        for (const char* designation : {"#enabled", "#latency"}) {
            const std::string d = std::string("Designation: http://lv2plug.in/ns/lv2core") + designation;
            EXPECT_EQ(info.out.find(d), info.out.rfind(d)) << "one port only: " << d;
        }
    }
}

// The bundle's description through sord_validate together with the LV2 schemas Debian's
// lv2-dev installs (every bundle that is an lv2:Specification, and the base schemas):
// every property and class it uses is defined, and used within its domain and range.
TEST(Lilv, DescriptionValidatesAgainstTheLv2Schemas) {
    if (std::system("command -v sord_validate >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sord_validate is not installed (Debian package sordi; ./test.sh installs it)";
    namespace fs = std::filesystem;
    std::string lv2dir;
    for (const char* d : {"/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib64/lv2"})
        if (fs::exists(fs::path(d) / "core.lv2" / "lv2core.ttl")) lv2dir = d;
    if (lv2dir.empty()) GTEST_SKIP() << "the LV2 schemas are not installed (Debian package lv2-dev)";
    std::vector<std::string> files;
    for (const auto& bundle : fs::directory_iterator(lv2dir)) {
        const fs::path manifest = bundle.path() / "manifest.ttl";
        const bool schema = bundle.path().filename() == "schemas.lv2" ||
                            (fs::exists(manifest) && slurp(manifest).find("lv2:Specification") != std::string::npos);
        if (!schema) continue;
        for (const auto& file : fs::directory_iterator(bundle.path()))
            if (file.path().extension() == ".ttl") files.push_back(file.path());
    }
    ASSERT_FALSE(files.empty());
    for (const char* ours : {"manifest.ttl", "ostrel-eq.ttl"})
        files.push_back(std::string(OEQ_LV2_PATH) + "/ostrel-eq.lv2/" + ours);
    std::sort(files.begin(), files.end());
    std::string cmd = "sord_validate";
    for (const std::string& f : files) cmd += " " + quote(f);
    const Output o = lilv(cmd);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    // Its only words when all is well are the count.
    EXPECT_EQ(o.out.rfind("Found 0 errors among ", 0), 0u) << o.out;
    EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << o.out;
}

// The same setting through lv2apply and through the CLI's render of the CLAP edition:
// both editions run one processing core, so the outputs agree bit for bit.
TEST(Lilv, Lv2applyRendersWhatTheClapEditionRenders) {
    NEED_LILV();
    const std::string dir = ::testing::TempDir() + "oeq_lv2apply_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + quote(dir)).c_str()), 0);
    for (int rate : {44100, 48000, 96000})
        for (int channels : {2, 1}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << channels << " channel(s)");
            const std::string in = dir + "/in.wav", viaLv2 = dir + "/lv2.wav", viaClap = dir + "/clap.wav";
            oeqtest::writeNoise(in, rate, channels, rate / 2, 5);
            const Output a = lilv("lv2apply -i " + quote(in) + " -o " + quote(viaLv2) +
                                  " -c mid2_gain 3 -c low_gain -2 -c high_freq 2 -c mid3_freq 7.5 -c range 2 -c output -3 " +
                                  quote(channels == 2 ? STEREO : MONO));
            ASSERT_EQ(a.status, 0) << a.err;
            const auto b = oeqclitest::run({"render", in, viaClap, "--plugin", OEQ_PLUGIN_PATH, "--set", "Mid 2: Gain=3",
                                            "--set", "Low: Gain=-2", "--set", "High: Frequency=2", "--set",
                                            "Mid 3: Frequency=7.5", "--set", "Range (unit version)=2", "--set",
                                            "Output level (dB)=-3"});
            ASSERT_EQ(b.status, 0) << b.err;
            SF_INFO ia, ib;
            const auto ya = oeqtest::readWav(viaLv2, ia), yb = oeqtest::readWav(viaClap, ib);
            ASSERT_EQ(ia.channels, channels);
            ASSERT_EQ(ya.size(), yb.size());
            ASSERT_FALSE(ya.empty());
            size_t differ = 0;
            double energy = 0;
            for (size_t i = 0; i < ya.size(); ++i) {
                differ += ya[i] != yb[i];
                energy += double(ya[i]) * ya[i];
            }
            EXPECT_EQ(differ, 0u);
            EXPECT_GT(energy, 0.0);
        }
    std::system(("rm -rf " + quote(dir)).c_str());
}

// lv2bench runs the stereo plug-in through lilv at several block sizes; the figure it
// prints goes into the notes next to the CLAP benchmark, here it only has to run.
TEST(Lilv, Lv2benchRunsTheStereoPlugin) {
    NEED_LILV();
    for (const char* block : {"1", "64", "4096", "10000"}) {
        const Output o = lilv(std::string("lv2bench -n 20000 -b ") + block + " " + quote(STEREO));
        EXPECT_EQ(o.status, 0) << block << o.err;
        EXPECT_NE(o.out.find(STEREO), std::string::npos) << block << o.out;
    }
}

}  // namespace
