// The stereo and the M/S plug-in in a real Ardour 7 session, headless through ardour7-lua
// and its Dummy audio backend (ardour_session.lua does the Ardour side): the setting, or a
// factory preset loaded through Ardour's preset API, survives a save, close and reopen, and
// the session exported through the plug-in on the master bus is what the CLI renders from
// the same file, with Ardour's latency compensation standing in for --align. In the linear
// mode too, set in the plug-in's state as Ardour saved it: Ardour restores it, reports its
// 210 ms of latency and compensates them in the export.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <iomanip>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/editions.h"
#include "core/numtext.h"
#include "core/params.h"
#include "core/phase.h"
#include "core/presets.h"
#include "lv2/ports.h"
#include "lv2/user_presets.h"
#include "tests/support/sound_files.h"
#include "tests/tools/cli_run.h"

namespace {

using oeqclitest::quote;
using oeqclitest::slurp;

constexpr int RATE = 48000;
constexpr int FRAMES = 2 * RATE;

// One plug-in on the master bus and its setting, by control index, or the factory preset
// Ardour loads into it.
struct Case {
    int edition;  // in oeq::EDITIONS and oeqlv2::PLUGIN_URIS
    std::map<int, double> setting;
    const char* preset = nullptr;  // a key of oeq::FACTORY_PRESETS
    bool linear = false;
    std::map<int, double> kept;  // B's values where they differ from the defaults; A heard
    const oeq::Edition& e() const { return *oeq::EDITIONS[edition]; }
    std::string name() const {
        return std::string(e().key) + (preset ? "_preset" : "") + (linear ? "_linear" : "") + (kept.empty() ? "" : "_ab");
    }
};

// What GoogleTest and CTest name a case by.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name(); }

const Case CASES[] = {
    // Every kind of control: gains, a mid frequency, both switch rows, the range and the
    // output level, each away from its default.
    {0, {{oeq::P_LOW_GAIN, -2}, {5, 3}, {10, 7.5}, {oeq::P_HIGH_FREQ, 2}, {oeq::P_RANGE, 2}, {oeq::P_OUTPUT, -1.5}}},
    // The same kinds in the mid and, set apart from them, in the side.
    {2,
     {{oeq::P_LOW_GAIN, -2}, {5, 3}, {10, 7.5}, {oeq::P_HIGH_FREQ, 2}, {oeq::P_RANGE, 2}, {oeq::P_OUTPUT, -1.5},
      {oeq::SET_STRIDE + oeq::P_LOW_GAIN, 3}, {oeq::SET_STRIDE + oeq::P_LOW_FREQ, 1}, {oeq::SET_STRIDE + 2, -2.5},
      {oeq::SET_STRIDE + 6, 8}, {oeq::SET_STRIDE + oeq::P_HIGH_GAIN, 2}, {oeq::SET_STRIDE + oeq::P_HIGH_FREQ, 3}}},
    // The factory preset that sets the most kinds of control: gains, a Q, a mid frequency,
    // both switch rows and the range.
    {0, {}, "stereo/loudness-smile"},
    // The first two in the linear mode.
    {0, {{oeq::P_LOW_GAIN, -2}, {5, 3}, {10, 7.5}, {oeq::P_HIGH_FREQ, 2}, {oeq::P_RANGE, 2}, {oeq::P_OUTPUT, -1.5}},
     nullptr, true},
    {2,
     {{oeq::P_LOW_GAIN, -2}, {5, 3}, {10, 7.5}, {oeq::P_HIGH_FREQ, 2}, {oeq::P_RANGE, 2}, {oeq::P_OUTPUT, -1.5},
      {oeq::SET_STRIDE + oeq::P_LOW_GAIN, 3}, {oeq::SET_STRIDE + oeq::P_LOW_FREQ, 1}, {oeq::SET_STRIDE + 2, -2.5},
      {oeq::SET_STRIDE + 6, 8}, {oeq::SET_STRIDE + oeq::P_HIGH_GAIN, 2}, {oeq::SET_STRIDE + oeq::P_HIGH_FREQ, 3}},
     nullptr, true},
    // A/B: the editor's kept setting in the plug-in's state, through the M/S plug-in.
    {2, {{oeq::P_LOW_GAIN, -2}, {oeq::SET_STRIDE + 6, 8}}, nullptr, false, {{0, -4.5}, {12, 2}, {oeq::SET_STRIDE + 3, 1.5}}},
    // The L/R edition in the linear mode, each channel set apart.
    {3,
     {{oeq::P_LOW_GAIN, 2}, {5, -3}, {oeq::P_RANGE, 1}, {oeq::SET_STRIDE + 6, 8}, {oeq::SET_STRIDE + oeq::P_HIGH_GAIN, -2}},
     nullptr, true},
};

bool haveArdour() { return std::system("command -v ardour7-lua >/dev/null 2>&1") == 0; }

// The script's "key rest..." lines; a key may repeat.
std::multimap<std::string, std::string> report(const std::string& out) {
    std::multimap<std::string, std::string> r;
    for (const std::string& l : oeqclitest::lines(out)) {
        const size_t sp = l.find(' ');
        if (sp != std::string::npos) r.emplace(l.substr(0, sp), l.substr(sp + 1));
    }
    return r;
}

std::string first(const std::multimap<std::string, std::string>& r, const std::string& key) {
    const auto it = r.find(key);
    return it == r.end() ? "(missing)" : it->second;
}

class Ardour : public testing::TestWithParam<Case> {};

TEST_P(Ardour, SessionKeepsTheSettingAndExportsWhatTheCliRenders) {
    if (!haveArdour()) GTEST_SKIP() << "ardour7-lua is not installed (Debian package ardour; ./test.sh installs it)";
    const Case& k = GetParam();
    const oeq::Edition& e = k.e();
    const std::string uri = oeqlv2::PLUGIN_URIS[k.edition];
    // A preset sets every control, each as the host holds a port's value: a float.
    std::map<int, double> setting = k.setting;
    const oeq::FactoryPreset* preset = k.preset ? oeq::factoryPreset(k.preset) : nullptr;
    if (k.preset) {
        ASSERT_NE(preset, nullptr) << k.preset;
        double v[oeq::MAX_PARAMS];
        ASSERT_TRUE(oeq::factoryPresetValues(*preset, v));
        for (int id = 0; id < e.paramCount; ++id) setting[id] = static_cast<float>(v[id]);
    }
    const auto expected = [&](int id) {
        const auto it = setting.find(id);
        return it == setting.end() ? e.params[id].def : it->second;
    };
    const std::string dir = ::testing::TempDir() + "oeq_ardour_" + k.name() + "_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("rm -rf " + quote(dir) + " && mkdir -p " + quote(dir)).c_str()), 0);
    const std::string noise = dir + "/noise.wav", session = dir + "/mastering", exported = dir + "/export";
    oeqtest::writeNoise(noise, RATE, 2, FRAMES, 11);

    // Ardour's configuration, caches and export presets in the temporary directory, and
    // only our bundle on the LV2 path.
    std::string cmd = "env HOME=" + quote(dir) + " XDG_CONFIG_HOME=" + quote(dir + "/config") +
                      " XDG_CACHE_HOME=" + quote(dir + "/cache") + " XDG_DATA_HOME=" + quote(dir + "/data") +
                      " LV2_PATH=" + quote(OEQ_LV2_PATH) + " ardour7-lua " + quote(OEQ_ARDOUR_SCRIPT) + " " +
                      quote(session) + " " + quote(noise) + " " + std::to_string(FRAMES) + " " + quote(exported) + " " +
                      quote(uri);
    if (preset)
        cmd += " " + quote("preset=" + oeqlv2::factoryPresetUri(*preset));
    else
        for (const auto& [id, value] : k.setting) cmd += " " + std::to_string(id) + "=" + std::to_string(value);
    if (k.linear) cmd += " phase=linear";
    if (!k.kept.empty()) {
        std::string arg = "kept=";
        for (const auto& [id, value] : k.kept) arg += std::to_string(id) + ":" + oeq::numbersText("%g", value) + ",";
        cmd += " " + quote(arg);
    }
    cmd += " >" + quote(dir + "/ardour.out") + " 2>" + quote(dir + "/ardour.err");
    // Ardour 7.3's headless export now and then corrupts the heap as it winds down: about
    // one run in ten dies of it (SIGABRT or SIGSEGV in Ardour's export objects), with or
    // without our plug-in, mostly after the file is written. A death by signal is tried
    // again on a clean slate; a failed check in the script (exit status 1) is not.
    std::string out;
    int status = -1;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        std::system(("rm -rf " + quote(session) + " " + quote(exported) + " " + quote(dir + "/config")).c_str());
        const int rc = std::system(cmd.c_str());
        out = slurp(dir + "/ardour.out");
        const bool died = WIFSIGNALED(rc) || (WIFEXITED(rc) && WEXITSTATUS(rc) >= 128);
        status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
        if (!died) break;
        std::printf("ardour7-lua died (status %d) in attempt %d\n", status, attempt);
    }
    ASSERT_EQ(status, 0) << out << slurp(dir + "/ardour.err");
    if (out.find("no_preset_api\n") != std::string::npos) GTEST_SKIP() << "this Ardour's Lua has no preset functions";
    const auto r = report(out);

    // The controls as "INDEX VALUE LABEL" lines under `key`: every one, each as expected.
    const auto checkControls = [&](const std::string& key) {
        std::map<int, std::string> seen;
        for (auto [it, end] = r.equal_range(key); it != end; ++it) {
            std::istringstream in(it->second);
            int id;
            double value;
            std::string label;
            in >> id >> value >> std::ws;
            std::getline(in, label);
            // The host's own flag, which Ardour lists with the controls.
            if (id == int(oeqlv2::PortMap{e}.freeWheeling())) continue;
            ASSERT_TRUE(id >= 0 && id < e.paramCount) << it->second;
            EXPECT_EQ(label, e.params[id].name);
            EXPECT_EQ(value, expected(id)) << key << " " << e.params[id].name;
            seen[id] = it->second;
        }
        EXPECT_EQ(seen.size(), size_t(e.paramCount)) << key << "\n" << out;
    };

    if (preset) {
        // Ardour offers every factory preset of the plug-in under its label, finds the one
        // loaded by its label too, and remembers it in the session.
        std::set<std::string> listed, want;
        for (auto [it, end] = r.equal_range("listed"); it != end; ++it) listed.insert(it->second);
        for (int i = 0; i < oeq::FACTORY_PRESET_COUNT; ++i)
            if (oeq::FACTORY_PRESETS[i].edition == &e)
                want.insert(oeqlv2::factoryPresetUri(oeq::FACTORY_PRESETS[i]) + " " + oeq::FACTORY_PRESETS[i].name);
        EXPECT_EQ(listed, want);
        EXPECT_EQ(first(r, "by_label"), oeqlv2::factoryPresetUri(*preset));
        checkControls("loaded");
        EXPECT_EQ(first(r, "last_preset"), oeqlv2::factoryPresetUri(*preset));
    }

    // The reopened session: its rate, the plug-in on the master bus with every control
    // as set (the rest at their defaults), its latency, and the track feeding the bus.
    EXPECT_EQ(first(r, "rate"), std::to_string(RATE));
    EXPECT_EQ(first(r, "plugin"), uri);
    checkControls("param");
    EXPECT_EQ(first(r, "latency"), std::to_string(oeq::latencyOf(k.linear ? oeq::Phase::Linear : oeq::Phase::Analog, RATE)));
    EXPECT_EQ(r.count("connected"), 2u);
    for (auto [it, end] = r.equal_range("connected"); it != end; ++it) EXPECT_EQ(it->second.substr(2), "true");
    EXPECT_EQ(first(r, "region").rfind("0 " + std::to_string(FRAMES) + " ", 0), 0u)
        << "the noise file at the start of the track: " << first(r, "region");

    // A/B: the plug-in restored B as the state held it, the ports still A, and handed Ardour's
    // next save the whole kept setting again.
    if (!k.kept.empty()) {
        EXPECT_EQ(first(r, "kept_files"), "1");
        std::vector<std::string> want, got;
        for (int id = 0; id < e.paramCount; ++id) {
            const auto it = k.kept.find(id);
            want.push_back(oeq::numbersText("B %d %.17g", id, it == k.kept.end() ? e.params[id].def : it->second));
        }
        for (auto [it, end] = r.equal_range("kept"); it != end; ++it) got.push_back(it->second);
        EXPECT_EQ(got, want) << out;
    }

    // The saved session names the values by port symbol.
    const std::string xml = slurp(session + "/mastering.ardour");
    for (int id = 0; id < e.paramCount; ++id) {
        std::smatch m;
        const std::regex port("<Port symbol=\"" + std::string(e.params[id].symbol) + "\" value=\"([^\"]+)\"/>");
        ASSERT_TRUE(std::regex_search(xml, m, port)) << e.params[id].symbol;
        EXPECT_EQ(std::stod(m[1].str()), expected(id)) << e.params[id].symbol;
    }

    // The export against the CLI's render of the same file with the same setting.
    const std::string viaArdour = first(r, "export"), viaCli = dir + "/cli.wav";
    std::vector<std::string> args = {"render", noise, viaCli, "--plugin", OEQ_PLUGIN_PATH, "--edition", e.key, "--align",
                                     "--phase", k.linear ? "linear" : "analog"};
    for (const auto& [id, value] : setting) {
        std::ostringstream set;
        set << e.params[id].name << "=" << std::setprecision(17) << value;
        args.insert(args.end(), {"--set", set.str()});
    }
    const auto cli = oeqclitest::run(args);
    ASSERT_EQ(cli.status, 0) << cli.err;
    SF_INFO ia, ic, in;
    const auto a = oeqtest::readWav(viaArdour, ia), c = oeqtest::readWav(viaCli, ic), x = oeqtest::readWav(noise, in);
    EXPECT_EQ(ia.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(ia.samplerate, RATE);
    ASSERT_EQ(ia.channels, 2);
    ASSERT_EQ(ia.frames, FRAMES);
    ASSERT_EQ(a.size(), c.size());
    double worst = 0, changed = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        worst = std::max(worst, std::fabs(double(a[i]) - c[i]));
        changed = std::max(changed, std::fabs(double(a[i]) - x[i]));
    }
    // Ardour passes the file's samples to the plug-in and its output to the file untouched
    // (unity gains, a float file, no dither), and both run one core: bit for bit.
    EXPECT_EQ(worst, 0.0);
    EXPECT_GT(changed, 0.01) << "the export went through the plug-in";
    std::printf("Ardour's export vs the CLI's render: max |difference| %.3g over %d frames\n", worst, FRAMES);
    if (!HasFailure()) std::system(("rm -rf " + quote(dir)).c_str());
}

INSTANTIATE_TEST_SUITE_P(Editions, Ardour, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name(); });

}  // namespace
