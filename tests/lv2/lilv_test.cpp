// The LV2 bundle as Debian's lilv tools see it: listed and described without a warning,
// valid against the LV2 schemas, and rendering what the CLAP edition renders through the
// CLI, bit for bit.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/lv2/wav_files.h"
#include "tests/tools/cli_run.h"

namespace {

using oeqclitest::quote;
using oeqclitest::slurp;

const std::string STEREO = "http://velmora.net/plugins/ostrel-eq#stereo";
const std::string MONO = "http://velmora.net/plugins/ostrel-eq#mono";
const std::string MS = "http://velmora.net/plugins/ostrel-eq#ms";
const std::string LR = "http://velmora.net/plugins/ostrel-eq#lr";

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

TEST(Lilv, ListsAndDescribesEveryPluginWithoutWarnings) {
    NEED_LILV();
    const Output ls = lilv("lv2ls");
    EXPECT_EQ(ls.status, 0);
    EXPECT_EQ(ls.err, "");
    EXPECT_EQ(ls.out, LR + "\n" + MONO + "\n" + MS + "\n" + STEREO + "\n");
    // What every plug-in has: the switches' choices by name, the output level's range, the
    // ports for the editor, the editor, and the mixer strip's picture.
    const char* const COMMON[] = {"Minimum:     -24.000000", "Maximum:     24.000000", "0 = \"40 Hz bell (no button)\"",
                                  "3 = \"4 kHz bell (both buttons)\"", "1 = \"+/-12 dB\"", "0 = \"Off (bypass)\"",
                                  "lv2core#toggled", "lv2core#enumeration", "Symbol:      range", "Symbol:      output",
                                  "Symbol:      latency", "Symbol:      cpu_share", "Symbol:      idle", "Symbol:      notify",
                                  "ui#X11UI", "lv2core#hardRTCapable", "Extension Data:    http://harrisonconsoles.com/lv2/inlinedisplay#interface",
                                  "http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw"};
    struct Row {
        const std::string& uri;
        int latencyPort;  // then the status figures and the message ports, then audio
        int audioPorts;
        int enabledPort;  // the bypass a host may use; none with two control sets
        std::vector<const char*> own;
    };
    const Row rows[] = {
        {STEREO, 16, 4, 13, {"Name:              Ostrel EQ (after Brennar QB418)", "Symbol:      low_gain",
                             "Name:        Mid 2: Frequency", "Symbol:      eq_on"}},
        {MONO, 16, 2, 13, {"Name:              Ostrel EQ (after Brennar QB418) mono", "Symbol:      low_gain",
                           "Name:        Mid 2: Frequency", "Symbol:      in\n", "Symbol:      out\n"}},
        {MS, 31, 4, -1, {"Name:              Ostrel EQ M/S (after Brennar QB418)", "Symbol:      m_low_gain",
                         "Symbol:      s_low_gain", "Name:        S Mid 2: Frequency", "Symbol:      m_eq_on",
                         "Symbol:      s_eq_on", "Symbol:      listen", "0 = \"Stereo\"", "1 = \"Mid only\"",
                         "2 = \"Side only\""}},
        {LR, 31, 4, -1, {"Name:              Ostrel EQ L/R (after Brennar QB418)", "Symbol:      l_high_gain",
                         "Symbol:      r_high_gain", "Name:        R Mid 1: Q", "Symbol:      listen", "1 = \"Left only\"",
                         "2 = \"Right only\""}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.uri);
        const Output info = lilv("lv2info " + quote(r.uri));
        EXPECT_EQ(info.status, 0);
        EXPECT_EQ(info.err, "");
        for (const char* want : COMMON) EXPECT_NE(info.out.find(want), std::string::npos) << want;
        for (const char* want : r.own) EXPECT_NE(info.out.find(want), std::string::npos) << want;
        EXPECT_NE(info.out.find("Has latency:       yes, reported by port " + std::to_string(r.latencyPort)),
                  std::string::npos);
        int audio = 0;
        for (size_t at = 0; (at = info.out.find("lv2core#AudioPort", at)) != std::string::npos; ++at) ++audio;
        EXPECT_EQ(audio, r.audioPorts);
        const int last = r.latencyPort + 4 + r.audioPorts;
        EXPECT_NE(info.out.find("\tPort " + std::to_string(last) + ":"), std::string::npos);
        EXPECT_EQ(info.out.find("\tPort " + std::to_string(last + 1) + ":"), std::string::npos);
        // What a host reads off the ports it treats specially: the bypass, the latency,
        // the figures for the editor only, the message ports.
        struct Special {
            int port;
            const char* want;
        };
        std::vector<Special> specials = {{r.latencyPort, "Designation: http://lv2plug.in/ns/lv2core#latency"},
                                         {r.latencyPort + 1, "port-props#notOnGUI"},
                                         {r.latencyPort + 2, "port-props#notOnGUI"},
                                         {r.latencyPort + 3, "Designation: http://lv2plug.in/ns/lv2core#control"},
                                         {r.latencyPort + 4, "Designation: http://lv2plug.in/ns/lv2core#control"}};
        if (r.enabledPort >= 0) specials.push_back({r.enabledPort, "Designation: http://lv2plug.in/ns/lv2core#enabled"});
        for (const Special& p : specials) {
            const size_t from = info.out.find("\tPort " + std::to_string(p.port) + ":");
            ASSERT_NE(from, std::string::npos) << p.port;
            const std::string block = info.out.substr(from, info.out.find("\tPort ", from + 1) - from);
            EXPECT_NE(block.find(p.want), std::string::npos) << "port " << p.port << ": " << p.want;
        }
        for (const char* designation : {"#enabled", "#latency"}) {
            const std::string d = std::string("Designation: http://lv2plug.in/ns/lv2core") + designation;
            EXPECT_EQ(info.out.find(d), info.out.rfind(d)) << "one port at most: " << d;
        }
        if (r.enabledPort < 0) {
            EXPECT_EQ(info.out.find("lv2core#enabled"), std::string::npos) << "two EQ in switches, no one bypass";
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

// The description a host shows in its plug-in list names what each plug-in does with its
// channels: the mono plug-in's must not read as a stereo one's.
TEST(Lilv, EachPluginsDescriptionSaysWhatItIs) {
    if (std::system("command -v sordi >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sordi is not installed (Debian package sordi; ./test.sh installs it)";
    const Output o = lilv("sordi " + quote(std::string(OEQ_LV2_PATH) + "/ostrel-eq.lv2/ostrel-eq.ttl"));
    ASSERT_EQ(o.status, 0) << o.err;
    struct Row {
        const std::string& uri;
        const char* says;
        const char* saysNot;
    };
    for (const Row& r : {Row{STEREO, "5-band stereo ", "mono"}, Row{MONO, "5-band mono ", "stereo"},
                         Row{MS, "5-band mid/side ", "mono"}, Row{LR, "5-band dual-mono ", "stereo"}}) {
        const std::string subject = "<" + r.uri + "> <http://www.w3.org/2000/01/rdf-schema#comment> \"";
        const size_t at = o.out.find(subject);
        ASSERT_NE(at, std::string::npos) << r.uri;
        const std::string comment = o.out.substr(at + subject.size(), o.out.find('\n', at) - at - subject.size());
        EXPECT_EQ(comment.rfind(r.says, 0), 0u) << r.uri << ": " << comment;
        EXPECT_EQ(comment.find(r.saysNot), std::string::npos) << r.uri << ": " << comment;
    }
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

// One control as each side addresses it: the M/S plug-in's port symbol and parameter
// name, and the stereo plug-in's symbol for the same control.
struct Control {
    const char* symbol;
    const char* name;
    const char* stereoSymbol;
    double value;
};

// lv2apply's rendering of `in` through `uri` with the controls set, read back; empty, with
// a failure recorded, when it did not run.
std::vector<float> lv2apply(const std::string& uri, const std::string& in, const std::string& out,
                            const std::vector<Control>& controls, bool stereoSymbols = false) {
    std::string cmd = "lv2apply -i " + quote(in) + " -o " + quote(out);
    for (const Control& c : controls)
        cmd += std::string(" -c ") + (stereoSymbols ? c.stereoSymbol : c.symbol) + " " + std::to_string(c.value);
    const Output o = lilv(cmd + " " + quote(uri));
    if (o.status != 0) {
        ADD_FAILURE() << cmd << ": " << o.err;
        return {};
    }
    SF_INFO info;
    return oeqtest::readWav(out, info);
}

// The largest difference between two renderings; infinite when their lengths differ.
double worst(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size() || a.empty()) return INFINITY;
    double w = 0;
    for (size_t i = 0; i < a.size(); ++i) w = std::max(w, std::fabs(double(a[i]) - b[i]));
    return w;
}

// The M/S plug-in through lv2apply, against the stereo plug-in and against the input
// itself: flat, it sounds as the stereo plug-in does flat; with both EQs out it is the input
// delayed by the latency; a signal without side goes through the mid's setting alone and one
// without mid through the side's, each as the stereo plug-in makes it with that setting; and
// it renders what the CLI renders through the CLAP edition, bit for bit.
TEST(Lilv, MidSidePluginAgainstTheStereoOneAndTheCli) {
    NEED_LILV();
    const std::vector<Control> MID = {{"m_low_gain", "M Low: Gain", "low_gain", -2},
                                      {"m_mid2_gain", "M Mid 2: Gain", "mid2_gain", 3},
                                      {"m_mid3_freq", "M Mid 3: Frequency", "mid3_freq", 7.5},
                                      {"m_high_freq", "M High: Frequency", "high_freq", 2}};
    const std::vector<Control> SIDE = {{"s_low_gain", "S Low: Gain", "low_gain", 4},
                                       {"s_low_freq", "S Low: Frequency", "low_freq", 2},
                                       {"s_mid1_gain", "S Mid 1: Gain", "mid1_gain", -3},
                                       {"s_mid2_q", "S Mid 2: Q", "mid2_q", 8},
                                       {"s_high_gain", "S High: Gain", "high_gain", 2.5}};
    const std::vector<Control> SHARED = {{"range", "Range (unit version)", "range", 2},
                                         {"output", "Output level (dB)", "output", -3}};
    const std::vector<Control> EQ_OUT = {{"m_eq_on", "M EQ on", "eq_on", 0}, {"s_eq_on", "S EQ on", "eq_on", 0}};
    auto join = [](std::initializer_list<const std::vector<Control>*> parts) {
        std::vector<Control> all;
        for (const auto* p : parts) all.insert(all.end(), p->begin(), p->end());
        return all;
    };
    const std::vector<Control> both = join({&MID, &SIDE, &SHARED}), mid = join({&MID, &SHARED}),
                               side = join({&SIDE, &SHARED}), bypassed = join({&MID, &SIDE, &EQ_OUT});

    const std::string dir = ::testing::TempDir() + "oeq_lv2apply_ms_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + quote(dir)).c_str()), 0);
    const std::string out = dir + "/out.wav", in = dir + "/in.wav";
    struct Rate {
        int rate;
        size_t latency;
    };
    for (const Rate& r : {Rate{44100, 63}, Rate{48000, 63}, Rate{96000, 0}}) {
        SCOPED_TRACE(testing::Message() << r.rate << " Hz");
        const int frames = r.rate / 8;
        const std::vector<float> x = oeqtest::noise(2, frames, 7);
        // The same noise with no side (L = R) and with no mid (L = -R).
        std::vector<float> noSide(x), noMid(x);
        for (int i = 0; i < frames; ++i) {
            noSide[2 * i + 1] = x[2 * i];
            noMid[2 * i + 1] = -x[2 * i];
        }

        oeqtest::writeWav(in, r.rate, 2, x);
        EXPECT_LE(worst(lv2apply(MS, in, out, {}), lv2apply(STEREO, in, out, {})), 1e-6) << "flat";
        const std::vector<float> dry = lv2apply(MS, in, out, bypassed);
        ASSERT_EQ(dry.size(), x.size());
        double late = 0;
        for (size_t i = 0; i < dry.size(); ++i) {
            const float expected = i >= 2 * r.latency ? x[i - 2 * r.latency] : 0.0f;
            late = std::max(late, std::fabs(double(dry[i]) - expected));
        }
        EXPECT_LE(late, 1e-6) << "both EQs out";

        oeqtest::writeWav(in, r.rate, 2, noSide);
        EXPECT_LE(worst(lv2apply(MS, in, out, both), lv2apply(STEREO, in, out, mid, true)), 1e-6) << "no side";
        oeqtest::writeWav(in, r.rate, 2, noMid);
        EXPECT_LE(worst(lv2apply(MS, in, out, both), lv2apply(STEREO, in, out, side, true)), 1e-6) << "no mid";

        oeqtest::writeWav(in, r.rate, 2, x);
        const std::vector<float> viaLv2 = lv2apply(MS, in, out, both);
        std::vector<std::string> args = {"render", in, dir + "/clap.wav", "--plugin", OEQ_PLUGIN_PATH, "--edition", "ms"};
        for (const Control& c : both) {
            std::ostringstream set;
            set << c.name << "=" << c.value;
            args.insert(args.end(), {"--set", set.str()});
        }
        const auto cli = oeqclitest::run(args);
        ASSERT_EQ(cli.status, 0) << cli.err;
        SF_INFO info;
        const std::vector<float> viaClap = oeqtest::readWav(dir + "/clap.wav", info);
        ASSERT_EQ(viaLv2.size(), viaClap.size());
        size_t differ = 0;
        for (size_t i = 0; i < viaLv2.size(); ++i) differ += viaLv2[i] != viaClap[i];
        EXPECT_EQ(differ, 0u) << "of " << viaLv2.size() << " samples";
        EXPECT_GT(worst(viaLv2, x), 0.05) << "the setting is heard";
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
