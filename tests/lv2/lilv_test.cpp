// The LV2 bundle as Debian's lilv tools see it: listed and described without a warning,
// valid against the LV2 schemas, and rendering what the CLAP edition renders through the
// CLI, bit for bit. Its factory presets, and the user's preset bundles beside it, as lilv
// lists them and as the Turtle parser reads them.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/presets.h"
#include "lv2/ports.h"
#include "lv2/user_presets.h"
#include "tests/support/sound_files.h"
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

// A lilv tool with LV2_PATH holding our bundle alone, or with the folders of `morePath`
// after it.
Output lilv(const std::string& args, const std::string& morePath = "") {
    const std::string base = ::testing::TempDir() + "oeq_lilv_" + std::to_string(getpid());
    const std::string path = std::string(OEQ_LV2_PATH) + (morePath.empty() ? "" : ":" + morePath);
    const std::string cmd = "env LV2_PATH=" + quote(path) + " " + args + " >" + quote(base + ".out") + " 2>" +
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
    // ports for the editor, the editor, the mixer strip's picture, and the state that keeps the
    // kept A/B setting.
    const char* const COMMON[] = {"Minimum:     -24.000000", "Maximum:     24.000000", "0 = \"40 Hz bell (no button)\"",
                                  "3 = \"4 kHz bell (both buttons)\"", "1 = \"+/-12 dB\"", "0 = \"Off (bypass)\"",
                                  "lv2core#toggled", "lv2core#enumeration", "Symbol:      range", "Symbol:      output",
                                  "Symbol:      latency", "Symbol:      cpu_share", "Symbol:      idle", "Symbol:      notify",
                                  "ui#X11UI", "lv2core#hardRTCapable", "Extension Data:    ", "http://harrisonconsoles.com/lv2/inlinedisplay#interface",
                                  "http://lv2plug.in/ns/ext/state#interface",
                                  "http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw",
                                  "http://lv2plug.in/ns/ext/worker#schedule", "http://lv2plug.in/ns/ext/worker#interface",
                                  "Symbol:      freewheeling"};
    struct Row {
        const std::string& uri;
        int latencyPort;  // then the status figures and the message ports, then audio, then freewheeling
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
        const int last = r.latencyPort + 4 + r.audioPorts + 1;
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
                                         {r.latencyPort + 4, "Designation: http://lv2plug.in/ns/lv2core#control"},
                                         {last, "Designation: http://lv2plug.in/ns/lv2core#freeWheeling"},
                                         {last, "port-props#notOnGUI"}};
        if (r.enabledPort >= 0) specials.push_back({r.enabledPort, "Designation: http://lv2plug.in/ns/lv2core#enabled"});
        for (const Special& p : specials) {
            const size_t from = info.out.find("\tPort " + std::to_string(p.port) + ":");
            ASSERT_NE(from, std::string::npos) << p.port;
            const std::string block = info.out.substr(from, info.out.find("\tPort ", from + 1) - from);
            EXPECT_NE(block.find(p.want), std::string::npos) << "port " << p.port << ": " << p.want;
        }
        for (const char* designation : {"#enabled", "#latency", "#freeWheeling"}) {
            const std::string d = std::string("Designation: http://lv2plug.in/ns/lv2core") + designation;
            EXPECT_EQ(info.out.find(d), info.out.rfind(d)) << "one port at most: " << d;
        }
        if (r.enabledPort < 0) {
            EXPECT_EQ(info.out.find("lv2core#enabled"), std::string::npos) << "two EQ in switches, no one bypass";
        }
    }
}

// The bundle's description and factory presets, and a user's preset bundle as the writer
// makes it (a name that needs escaping and all), through sord_validate together with the
// LV2 schemas Debian's lv2-dev installs (every bundle that is an lv2:Specification, which
// includes the presets extension, and the base schemas): every property and class they use
// is defined, and used within its domain and range.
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
    for (const char* ours : {"manifest.ttl", "ostrel-eq.ttl", "presets.ttl"})
        files.push_back(std::string(OEQ_LV2_PATH) + "/ostrel-eq.lv2/" + ours);
    const std::string users = ::testing::TempDir() + "oeq_validate_" + std::to_string(getpid());
    oeq::PresetFile user{"Say \"hi\" \\ caf\xe9", &oeq::MS_EDITION, "two\nlines", ""};
    std::string why;
    ASSERT_TRUE(oeqlv2::writeUserPresetBundle(users, user, why)) << why;
    for (const char* file : {"/manifest.ttl", "/preset.ttl"}) files.push_back(oeqlv2::userPresetBundle(users, user.name) + file);
    std::sort(files.begin(), files.end());
    std::string cmd = "sord_validate";
    for (const std::string& f : files) cmd += " " + quote(f);
    const Output o = lilv(cmd);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    // Its only words when all is well are the count.
    EXPECT_EQ(o.out.rfind("Found 0 errors among ", 0), 0u) << o.out;
    EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << o.out;
    fs::remove_all(users);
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

// --- Presets ---

const std::string BUNDLE = std::string(OEQ_LV2_PATH) + "/ostrel-eq.lv2";

// The labels under lv2info's "Presets:", one line each.
std::multiset<std::string> listedPresets(const std::string& info) {
    std::multiset<std::string> labels;
    const std::string head = "\tPresets: \n", indent = "\t         ";
    const size_t at = info.find(head);
    if (at == std::string::npos) return labels;
    std::istringstream in(info.substr(at + head.size()));
    for (std::string line; std::getline(in, line) && line.rfind(indent, 0) == 0;) labels.insert(line.substr(indent.size()));
    return labels;
}

// Whether a preset of edition `e` applies to plug-in k: the stereo edition's also to the
// mono plug-in, which has the same controls.
bool appliesTo(const oeq::Edition& e, int k) {
    return oeq::EDITIONS[k] == &e || (&e == &oeq::STEREO_EDITION && oeq::EDITIONS[k] == &oeq::MONO_EDITION);
}

// A preset as the Turtle parser (serd, as lilv runs it) reads it, through sordi's
// N-Triples: its type, label, comment, plug-ins, file and port values by symbol (the
// literal as written).
struct ParsedPreset {
    bool isPreset = false;
    std::string label, comment, seeAlso;
    std::set<std::string> appliesTo;
    std::map<std::string, std::string> values;
    int ports = 0;
};

// The term at `at` of an N-Triples line, moved past: <uri> and _:node as written, a
// literal's text unescaped (its datatype dropped).
std::string term(const std::string& line, size_t& at) {
    while (at < line.size() && line[at] == ' ') ++at;
    std::string t;
    if (at < line.size() && line[at] == '"') {
        for (++at; at < line.size() && line[at] != '"'; ++at) {
            if (line[at] == '\\' && at + 1 < line.size()) {
                const char c = line[++at];
                t += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
            } else {
                t += line[at];
            }
        }
        ++at;
    }
    const size_t end = line.find(' ', at);
    if (t.empty()) t = line.substr(at, end - at);
    at = end;
    return t;
}

// Every preset in the Turtle `file`, by URI; a failure recorded when sordi refuses it.
std::map<std::string, ParsedPreset> parsePresets(const std::string& file) {
    const Output o = lilv("sordi " + quote(file) + " " + quote("file://" + file));
    EXPECT_EQ(o.status, 0) << file << ": " << o.err;
    const std::string LV2 = "<http://lv2plug.in/ns/lv2core#", PSET = "<http://lv2plug.in/ns/ext/presets#",
                      RDFS = "<http://www.w3.org/2000/01/rdf-schema#";
    std::map<std::string, ParsedPreset> presets;
    std::map<std::string, std::string> owner, symbol, value;  // by port node
    std::istringstream in(o.out);
    for (std::string line; std::getline(in, line);) {
        size_t at = 0;
        const std::string s = term(line, at), p = term(line, at), v = term(line, at);
        if (p == LV2 + "symbol>") symbol[s] = v;
        if (p == PSET + "value>") value[s] = v;
        if (s.rfind("<", 0) != 0) continue;
        ParsedPreset& r = presets[s.substr(1, s.size() - 2)];
        if (p == "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type>") r.isPreset = r.isPreset || v == PSET + "Preset>";
        if (p == RDFS + "label>") r.label = v;
        if (p == RDFS + "comment>") r.comment = v;
        if (p == RDFS + "seeAlso>") r.seeAlso = v.substr(1, v.size() - 2);
        if (p == LV2 + "appliesTo>") r.appliesTo.insert(v.substr(1, v.size() - 2));
        if (p == LV2 + "port>") {
            owner[v] = s.substr(1, s.size() - 2);
            ++r.ports;
        }
    }
    for (const auto& [node, uri] : owner) presets[uri].values[symbol[node]] = value[node];
    return presets;
}

std::set<std::string> pluginsOf(const oeq::Edition& e) {
    std::set<std::string> uris;
    for (int k = 0; k < oeq::EDITION_COUNT; ++k)
        if (appliesTo(e, k)) uris.insert(oeqlv2::PLUGIN_URIS[k]);
    return uris;
}

// Each plug-in's presets as a host lists them: lilv finds every factory preset of the
// plug-in's edition (the stereo edition's also for the mono plug-in) under its label, and
// no other.
TEST(Lilv, ListsEachPluginsFactoryPresets) {
    NEED_LILV();
    for (int k = 0; k < oeq::EDITION_COUNT; ++k) {
        SCOPED_TRACE(oeqlv2::PLUGIN_URIS[k]);
        std::multiset<std::string> want;
        for (int i = 0; i < oeq::FACTORY_PRESET_COUNT; ++i)
            if (appliesTo(*oeq::FACTORY_PRESETS[i].edition, k)) want.insert(oeq::FACTORY_PRESETS[i].name);
        ASSERT_FALSE(want.empty());
        const Output info = lilv("lv2info " + quote(oeqlv2::PLUGIN_URIS[k]));
        EXPECT_EQ(info.status, 0);
        EXPECT_EQ(info.err, "");
        EXPECT_EQ(listedPresets(info.out), want);
    }
}

// Every factory preset in the bundle as the table has it: declared in the manifest for its
// plug-ins, its name and description, and every control port of its edition at the
// table's value to the last bit, so that loading it sets the whole plug-in. One URI per
// key: two keys that came out as one URI would merge two presets.
TEST(Lilv, FactoryPresetsSetEveryControlAsTheTableSays) {
    if (std::system("command -v sordi >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sordi is not installed (Debian package sordi; ./test.sh installs it)";
    const auto manifest = parsePresets(BUNDLE + "/manifest.ttl"), presets = parsePresets(BUNDLE + "/presets.ttl");
    EXPECT_EQ(presets.size(), size_t(oeq::FACTORY_PRESET_COUNT));
    for (int i = 0; i < oeq::FACTORY_PRESET_COUNT; ++i) {
        const oeq::FactoryPreset& p = oeq::FACTORY_PRESETS[i];
        const oeq::Edition& e = *p.edition;
        const std::string uri = oeqlv2::factoryPresetUri(p);
        SCOPED_TRACE(uri);
        ASSERT_TRUE(manifest.count(uri));
        ASSERT_TRUE(presets.count(uri));
        const ParsedPreset &m = manifest.at(uri), &r = presets.at(uri);
        EXPECT_TRUE(m.isPreset);
        EXPECT_EQ(m.appliesTo, pluginsOf(e));
        EXPECT_EQ(m.seeAlso, "file://" + BUNDLE + "/presets.ttl");
        EXPECT_TRUE(r.isPreset);
        EXPECT_EQ(r.appliesTo, pluginsOf(e));
        EXPECT_EQ(r.label, p.name);
        EXPECT_EQ(r.comment, p.description);
        double values[oeq::MAX_PARAMS];
        ASSERT_TRUE(oeq::factoryPresetValues(p, values));
        EXPECT_EQ(r.ports, e.paramCount);
        for (int id = 0; id < e.paramCount; ++id) {
            const auto v = r.values.find(e.params[id].symbol);
            ASSERT_NE(v, r.values.end()) << e.params[id].symbol;
            EXPECT_EQ(std::strtod(v->second.c_str(), nullptr), values[id]) << e.params[id].symbol;
        }
    }
}

// A preset's port values, as lv2apply -c takes them.
std::string controlArgs(const ParsedPreset& preset) {
    std::string args;
    for (const auto& [symbol, value] : preset.values) args += " -c " + symbol + " " + quote(value);
    return args;
}

// The CLI's render of `in` through edition e with the options `more` and every control at
// `values` (if given), each as an LV2 port holds it (a float; as a knob position), read back;
// empty, with a failure recorded, when it did not run.
std::vector<float> cliRender(const oeq::Edition& e, const double* values, const std::string& in, const std::string& out,
                             const std::vector<std::string>& more = {}, const std::string& env = "") {
    std::vector<std::string> args = {"render", in, out, "--plugin", OEQ_PLUGIN_PATH, "--edition", e.key};
    args.insert(args.end(), more.begin(), more.end());
    for (int id = 0; values && id < e.paramCount; ++id) {
        char set[120];
        std::snprintf(set, sizeof set, "%s=%.17g", e.params[id].name, static_cast<double>(static_cast<float>(values[id])));
        args.insert(args.end(), {"--set", set});
    }
    const auto cli = oeqclitest::run(args, env);
    if (cli.status != 0) {
        ADD_FAILURE() << cli.err;
        return {};
    }
    SF_INFO info;
    return oeqtest::readWav(out, info);
}

// The samples in which two renderings differ; all of them when their lengths differ.
size_t differing(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// A factory preset's values as the bundle holds them, set through lv2apply, render what the
// CLI renders through the CLAP edition with the table's values, bit for bit, once both are
// rounded to the float an LV2 control port holds. (lilv-utils 0.24's lv2apply takes no
// preset, so the values come from the parser's reading of presets.ttl.)
TEST(Lilv, FactoryPresetRendersWhatTheCliRendersWithItsValues) {
    NEED_LILV();
    if (std::system("command -v sordi >/dev/null 2>&1") != 0) GTEST_SKIP() << "sordi is not installed";
    const auto presets = parsePresets(BUNDLE + "/presets.ttl");
    const std::string dir = ::testing::TempDir() + "oeq_lv2preset_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + quote(dir)).c_str()), 0);
    const std::string in = dir + "/in.wav";
    const std::vector<float> x = oeqtest::noise(2, 12000, 3);
    oeqtest::writeWav(in, 48000, 2, x);
    // Both control sets and the range; the stereo one with the most kinds of control.
    for (const char* key : {"stereo/loudness-smile", "ms/centre-focus"}) {
        SCOPED_TRACE(key);
        const oeq::FactoryPreset* p = oeq::factoryPreset(key);
        ASSERT_NE(p, nullptr);
        const std::string uri = oeqlv2::factoryPresetUri(*p);
        ASSERT_TRUE(presets.count(uri));
        std::string plugin;
        for (int k = 0; k < oeq::EDITION_COUNT; ++k)
            if (oeq::EDITIONS[k] == p->edition) plugin = oeqlv2::PLUGIN_URIS[k];
        const Output a = lilv("lv2apply -i " + quote(in) + " -o " + quote(dir + "/lv2.wav") + controlArgs(presets.at(uri)) +
                              " " + quote(plugin));
        ASSERT_EQ(a.status, 0) << a.err;
        SF_INFO info;
        const std::vector<float> viaLv2 = oeqtest::readWav(dir + "/lv2.wav", info);
        double values[oeq::MAX_PARAMS];
        ASSERT_TRUE(oeq::factoryPresetValues(*p, values));
        const std::vector<float> viaClap = cliRender(*p->edition, values, in, dir + "/clap.wav");
        ASSERT_EQ(viaLv2.size(), x.size());
        EXPECT_EQ(differing(viaLv2, viaClap), 0u);
        EXPECT_GT(worst(viaLv2, x), 0.01) << "the preset is heard";
    }
    std::system(("rm -rf " + quote(dir)).c_str());
}

// A private folder for user preset bundles (or a home), removed afterwards.
struct PresetFolder {
    std::string dir = ::testing::TempDir() + "oeq_user_presets_" + std::to_string(getpid());
    PresetFolder() { std::system(("rm -rf " + quote(dir) + " && mkdir -p " + quote(dir)).c_str()); }
    ~PresetFolder() { std::system(("rm -rf " + quote(dir)).c_str()); }
    // A preset of edition e at the edition's defaults but for `set`, through the writer.
    oeq::PresetFile write(const std::string& name, const oeq::Edition& e, const std::map<int, double>& set,
                          const std::string& description = "") {
        double values[oeq::MAX_PARAMS] = {};
        for (int id = 0; id < e.paramCount; ++id) values[id] = e.params[id].def;
        for (const auto& [id, v] : set) values[id] = v;
        const oeq::PresetFile preset{name, &e, description, oeq::stateText(e, values)};
        std::string why;
        EXPECT_TRUE(oeqlv2::writeUserPresetBundle(dir, preset, why)) << why;
        return preset;
    }
};

// User presets as `ostrel-eq preset save` leaves them, in a home of their own: lilv lists each
// for its plug-ins from its bundle under ~/.lv2, beside the factory's and for no other; and
// the values a host reads from the bundle play what the CLI plays from the same preset.
TEST(Lilv, SavedUserPresetsAreListedForTheirPluginsAndPlayAsTheCliPlaysThem) {
    NEED_LILV();
    PresetFolder home;
    const std::string env = "HOME=" + quote(home.dir) + " XDG_DATA_HOME=" + quote(home.dir + "/data");
    struct Saved {
        const char* name;
        const oeq::Edition& edition;
        std::vector<std::string> sets;
    };
    // Knob positions a float holds exactly: bit for bit again.
    const Saved SAVED[] = {
        {"Bright master", oeq::STEREO_EDITION,
         {"High: Gain=2.5", "High: Frequency=1", "Mid 2: Gain=-3", "Mid 2: Frequency=7.25", "Output level (dB)=-1.5"}},
        {"Side lift", oeq::MS_EDITION, {"S High: Gain=2"}},
    };
    for (const Saved& saved : SAVED) {
        std::vector<std::string> args = {"preset", "save", saved.name, "--plugin", OEQ_PLUGIN_PATH, "--edition", saved.edition.key};
        for (const std::string& set : saved.sets) args.insert(args.end(), {"--set", set});
        const auto r = oeqclitest::run(args, env);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string lv2 = home.dir + "/.lv2";
    for (int k = 0; k < oeq::EDITION_COUNT; ++k) {
        SCOPED_TRACE(oeqlv2::PLUGIN_URIS[k]);
        std::multiset<std::string> want;
        for (int i = 0; i < oeq::FACTORY_PRESET_COUNT; ++i)
            if (appliesTo(*oeq::FACTORY_PRESETS[i].edition, k)) want.insert(oeq::FACTORY_PRESETS[i].name);
        for (const Saved& saved : SAVED)
            if (appliesTo(saved.edition, k)) want.insert(saved.name);
        const Output info = lilv("lv2info " + quote(oeqlv2::PLUGIN_URIS[k]), lv2);
        EXPECT_EQ(info.status, 0);
        EXPECT_EQ(info.err, "");
        EXPECT_EQ(listedPresets(info.out), want);
    }

    if (std::system("command -v sordi >/dev/null 2>&1") != 0) GTEST_SKIP() << "sordi is not installed";
    const std::string file = oeqlv2::userPresetBundle(lv2, SAVED[0].name) + "/preset.ttl";
    const auto parsed = parsePresets(file);
    ASSERT_TRUE(parsed.count("file://" + file));
    const std::string in = home.dir + "/in.wav";
    oeqtest::writeNoise(in, 44100, 2, 11025, 4);
    const Output a = lilv("lv2apply -i " + quote(in) + " -o " + quote(home.dir + "/lv2.wav") +
                              controlArgs(parsed.at("file://" + file)) + " " + quote(STEREO),
                          lv2);
    ASSERT_EQ(a.status, 0) << a.err;
    SF_INFO info;
    const std::vector<float> viaLv2 = oeqtest::readWav(home.dir + "/lv2.wav", info);
    ASSERT_EQ(viaLv2.size(), size_t(2 * 11025));
    const std::vector<float> viaClap =
        cliRender(oeq::STEREO_EDITION, nullptr, in, home.dir + "/clap.wav", {"--preset", SAVED[0].name}, env);
    EXPECT_EQ(differing(viaLv2, viaClap), 0u);
}

// Damaged and hostile bundles beside ours, as a user's ~/.lv2 may hold them, break neither
// the listing of the plug-ins nor of their factory presets; and a name with quotes,
// backslashes and a byte that is not UTF-8, with a line break in its description, comes
// through the writer as Turtle that loads, under the name as given (the stray byte as U+FFFD).
TEST(Lilv, DamagedUserPresetsLeaveThePluginsAndTheirPresetsListed) {
    NEED_LILV();
    PresetFolder folder;
    namespace fs = std::filesystem;
    const std::string HEAD =
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";
    const std::string MANIFEST =
        HEAD + "<preset.ttl> a pset:Preset ; lv2:appliesTo <" + STEREO + "> ; rdfs:seeAlso <preset.ttl> .\n";
    struct Damaged {
        const char* bundle;
        const char* manifest;  // null: none
        std::string preset;    // empty: none
    };
    const std::string cutShort = [&] {
        const oeq::PresetFile p = folder.write("Cut short", oeq::STEREO_EDITION, {{0, 2}});
        const std::string file = oeqlv2::userPresetBundle(folder.dir, p.name) + "/preset.ttl";
        const std::string text = slurp(file);
        fs::remove_all(oeqlv2::userPresetBundle(folder.dir, p.name));
        return text.substr(0, text.size() / 2);
    }();
    const Damaged DAMAGED[] = {
        {"cut-short.lv2", MANIFEST.c_str(), cutShort},  // a write that never finished
        {"bad-values.lv2", MANIFEST.c_str(),
         HEAD + "<> a pset:Preset ; lv2:appliesTo <" + STEREO +
             "> ; rdfs:label \"Bad values\" ; lv2:port [ lv2:symbol \"low_gain\" ; pset:value \"loud\" ] , "
             "[ lv2:symbol \"no_such_port\" ; pset:value 1.0 ] , [ lv2:symbol \"mid2_gain\" ; pset:value 1e300 ] .\n"},
        {"no-preset-file.lv2", MANIFEST.c_str(), ""},
        {"no-manifest.lv2", nullptr, HEAD + "<> a pset:Preset ; rdfs:label \"Orphan\" .\n"},
        {"garbage.lv2", "\x01\xff\xfe<<< ;; \x80 @prefix", "\xff\xd8\xff\xe0"},
    };
    for (const Damaged& d : DAMAGED) {
        fs::create_directories(folder.dir + "/" + d.bundle);
        if (d.manifest) std::ofstream(folder.dir + "/" + d.bundle + "/manifest.ttl") << d.manifest;
        if (!d.preset.empty()) std::ofstream(folder.dir + "/" + d.bundle + "/preset.ttl") << d.preset;
    }
    const std::string hostile = "Say \"hi\" \\ C:\\presets\\ caf\xe9";
    folder.write(hostile, oeq::STEREO_EDITION, {{0, 1}}, "two\nlines\r and a tab\t");
    const std::string hostileBundle = oeqlv2::userPresetBundle(folder.dir, hostile);

    const Output ls = lilv("lv2ls", folder.dir);
    EXPECT_EQ(ls.status, 0);
    EXPECT_EQ(ls.out, LR + "\n" + MONO + "\n" + MS + "\n" + STEREO + "\n");
    for (int k = 0; k < oeq::EDITION_COUNT; ++k) {
        SCOPED_TRACE(oeqlv2::PLUGIN_URIS[k]);
        const Output info = lilv("lv2info " + quote(oeqlv2::PLUGIN_URIS[k]), folder.dir);
        EXPECT_EQ(info.status, 0) << info.err;
        const std::multiset<std::string> listed = listedPresets(info.out);
        for (int i = 0; i < oeq::FACTORY_PRESET_COUNT; ++i) {
            if (appliesTo(*oeq::FACTORY_PRESETS[i].edition, k)) {
                EXPECT_EQ(listed.count(oeq::FACTORY_PRESETS[i].name), 1u) << oeq::FACTORY_PRESETS[i].name;
            }
        }
        const bool ours = appliesTo(oeq::STEREO_EDITION, k);
        EXPECT_EQ(listed.count("Say \"hi\" \\ C:\\presets\\ caf\xef\xbf\xbd"), ours ? 1u : 0u) << info.out;
        EXPECT_EQ(info.err.find(hostileBundle), std::string::npos) << info.err;
    }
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
