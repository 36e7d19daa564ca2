// The LV2 editor in a real host: Debian's jalv.gtk3 on a JACK server with the dummy
// driver, in a private X server. The editor is embedded at its size and painted, and a
// drag on a knob changes that port's value in the host, as the host's saved state shows.
// With the analyser switched on, JACK's example sine client playing into the plug-in
// shows as the spectrum. The M/S plug-in loads from a saved state and keeps its second
// control set through the host's next save. A factory preset of the bundle and a user's
// preset bundle load through the host's --preset, and its next save has every control as
// the preset sets it.
#include <gtest/gtest.h>
// After GoogleTest: Xlib defines None.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "core/params.h"
#include "core/phase.h"
#include "core/presets.h"
#include "gui/layout.h"
#include "host/x11.h"
#include "lv2/ports.h"
#include "lv2/user_presets.h"
#include "tests/support/child_process.h"
#include "tests/support/pixels.h"
#include "tests/support/xserver.h"

namespace {

static auto* const xserver = oeqtest::installXServerEnvironment();

using Clock = std::chrono::steady_clock;

std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool waitFor(const std::function<bool()>& done, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// The first window below `from`, depth first, that the test accepts.
Window findWindow(Display* d, Window from, const std::function<bool(Window)>& wanted) {
    for (Window w : oeqhost::children(d, from)) {
        if (wanted(w)) return w;
        if (Window found = findWindow(d, w, wanted)) return found;
    }
    return 0;
}

bool titled(Display* d, Window w, const char* part) {
    char* name = nullptr;
    if (!XFetchName(d, w, &name) || !name) return false;
    const bool yes = std::strstr(name, part) != nullptr;
    XFree(name);
    return yes;
}

// The value of a port in a state file the host saved.
double savedValue(const std::string& ttl, const char* symbol) {
    const size_t at = ttl.find(std::string("lv2:symbol \"") + symbol + "\"");
    if (at == std::string::npos) return NAN;
    const size_t v = ttl.find("pset:value", at);
    return v == std::string::npos ? NAN : std::atof(ttl.c_str() + v + 10);
}

class Jalv : public testing::Test {
protected:
    void SetUp() override {
        for (const char* p : {"jalv.gtk3", "jackd"})
            if (!oeqtest::onPath(p)) GTEST_SKIP() << p << " is not installed";
        char t[] = "/tmp/oeq-jalv-XXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        dir = t;
        const std::string server = "oeqtest" + std::to_string(getpid());
        jackEnv = "JACK_DEFAULT_SERVER=" + server;
        // No real-time scheduling and no sound card: any machine can run it.
        jack = std::make_unique<oeqtest::ChildProcess>(
            std::vector<std::string>{"jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"},
            std::vector<std::string>{jackEnv}, dir, dir + "/jackd.log");
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        // The host's windows come and go while the test looks for them: a window that went
        // between listing and asking is simply not the one sought, not a reason to exit.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    void TearDown() override {
        jalv.reset();
        jack.reset();
        if (display) XCloseDisplay(display);
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }

    // Starts the host with `args` (a plug-in's URI, or a saved state to load) until `shown`
    // finds what it should show; the JACK server may take a moment to come up.
    bool launch(const std::vector<std::string>& args, const std::function<bool()>& shown) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::vector<std::string> argv = {"jalv.gtk3"};
            argv.insert(argv.end(), args.begin(), args.end());
            jalv = std::make_unique<oeqtest::ChildProcess>(
                argv,
                std::vector<std::string>{jackEnv, "JACK_NO_START_SERVER=1", "XDG_CONFIG_HOME=" + dir,
                                         "LV2_PATH=" + lv2Path}, dir, dir + "/jalv.log");
            if (waitFor([&] { return shown() || !jalv->running(); }, 15000) && shown()) return true;
            jalv.reset();
        }
        return false;
    }

    // Starts the host on the stereo plug-in until its editor window shows, as a child
    // of the host's window.
    Window start() {
        Window editor = 0;
        const bool shown = launch({oeqlv2::STEREO_URI}, [&] {
            editor = findWindow(display, DefaultRootWindow(display), [&](Window w) {
                const auto i = oeqhost::windowInfo(display, w);
                return i.width == 1400 && i.height == 693 && i.mapped;
            });
            return editor != 0;
        });
        if (shown) return editor;
        ADD_FAILURE() << "jalv.gtk3 showed no editor:\n" << slurp(dir + "/jalv.log");
        return 0;
    }

    // The host's own record of its ports: File, Save (Ctrl+S) from its window `top` into a
    // new directory `name` (lower-case letters); the state file's text, empty when none was
    // written.
    std::string save(Window top, const std::string& name) {
        const auto topBox = oeqhost::windowInfo(display, top);
        Window dialog = 0;
        // On a loaded machine the host's window may not take keys yet when it first shows:
        // the shortcut is pressed again until the dialog comes.
        for (int attempt = 0; attempt < 4 && !dialog; ++attempt) {
            oeqhost::pointerTo(display, top, topBox.width / 2, 5);
            oeqhost::keyChord(display, {XK_Control_L, XK_s});
            waitFor(
                [&] {
                    dialog = findWindow(display, DefaultRootWindow(display), [&](Window w) { return titled(display, w, "Save"); });
                    return dialog != 0;
                },
                5000);
        }
        if (!dialog) {
            ADD_FAILURE() << "no save dialog";
            return "";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto box = oeqhost::windowInfo(display, dialog);
        oeqhost::pointerTo(display, dialog, box.width / 2, box.height / 2);
        for (char c : name) {
            oeqhost::keyChord(display, {static_cast<KeySym>(XK_a + (c - 'a'))});
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        // The name field takes a moment to settle after typing; a Return before that is lost.
        const std::string state = dir + "/" + name + "/state.ttl";
        bool saved = false;
        for (int i = 0; i < 4 && !saved; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            oeqhost::keyChord(display, {XK_Return});
            saved = waitFor([&] { return !slurp(state).empty(); }, 1500);
        }
        if (!saved) {
            oeqhost::grabPng(display, DefaultRootWindow(display), std::string(OEQ_TEST_OUTPUT_DIR) + "/jalv_unsaved.png");
            ADD_FAILURE() << "jalv.gtk3 saved nothing:\n" << slurp(dir + "/jalv.log");
        }
        return slurp(state);
    }

    // Loads the preset into the plug-in (of edition `e`) with the host's --preset, until the
    // host's window shows with the editor or the host's own controls; then the host's save:
    // every control port as the preset's `values` (as floats: LV2 control ports are).
    void loadPresetAndSave(const oeq::Edition& e, const std::string& presetUri, const double* values) {
        const std::string log = dir + "/jalv.log";
        Window top = 0, editor = 0;
        std::string pluginUri;
        for (int k = 0; k < oeq::EDITION_COUNT; ++k)
            if (oeq::EDITIONS[k] == &e) pluginUri = oeqlv2::PLUGIN_URIS[k];
        const bool shown = launch({"-p", presetUri, pluginUri}, [&] {
            const Window root = DefaultRootWindow(display);
            top = findWindow(display, root, [&](Window w) { return titled(display, w, e.name); });
            editor = findWindow(display, root, [&](Window w) {
                const auto i = oeqhost::windowInfo(display, w);
                return i.width == 1400 && i.height >= 600 && i.mapped;
            });
            return top && (editor || slurp(log).find("Failed to instantiate UI") != std::string::npos);
        });
        ASSERT_TRUE(shown) << slurp(log);
        const std::string ttl = save(top, "preset");
        ASSERT_FALSE(ttl.empty());
        for (int id = 0; id < e.paramCount; ++id)
            EXPECT_EQ(static_cast<float>(savedValue(ttl, e.params[id].symbol)), static_cast<float>(values[id]))
                << e.params[id].symbol << "\n" << ttl;
    }

    // MID 1 FREQ's knob in an editor 1400 pixels wide (the panel's 656, 140 at 0.7).
    static constexpr int MID1_FREQ_X = 459, MID1_FREQ_Y = 98;
    // A drag of 70 pixels up on it: 100 panel units, four knob positions from the middle, in
    // steps the host ticks the editor between.
    void dragMid1FreqUp(Window editor) {
        const int x = MID1_FREQ_X, y = MID1_FREQ_Y;
        oeqhost::pointerTo(display, editor, x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        oeqhost::buttonPress(display, 1);
        for (int dy = 10; dy <= 70; dy += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            oeqhost::pointerTo(display, editor, x, y - dy);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        oeqhost::buttonRelease(display, 1);
    }

    std::string dir, jackEnv;
    std::string lv2Path = OEQ_LV2_PATH;
    std::unique_ptr<oeqtest::ChildProcess> jack, jalv;
    Display* display = nullptr;
};

TEST_F(Jalv, EmbedsTheEditorAndTakesItsEdits) {
    const Window editor = start();
    ASSERT_NE(editor, 0u);
    const Window top = [&] {
        Window w = editor;
        while (oeqhost::windowInfo(display, w).parent != DefaultRootWindow(display))
            w = oeqhost::windowInfo(display, w).parent;
        return w;
    }();
    ASSERT_NE(top, editor);  // embedded, not a window of its own

    // Painted: the panel, the strip and the graph are far from one flat colour.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    cairo_surface_t* shot = oeqhost::grab(display, editor);
    ASSERT_NE(shot, nullptr);
    std::set<uint32_t> colours;
    const unsigned char* data = cairo_image_surface_get_data(shot);
    const int stride = cairo_image_surface_get_stride(shot);
    for (int y = 0; y < 693; y += 3)
        for (int x = 0; x < 1400; x += 3) colours.insert(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
    EXPECT_GT(colours.size(), 200u);
    cairo_surface_write_to_png(shot, (std::string(OEQ_TEST_OUTPUT_DIR) + "/jalv_embedded.png").c_str());
    cairo_surface_destroy(shot);

    // MID 1 FREQ dragged up four knob positions. The host ticks the editor at its own pace.
    dragMid1FreqUp(editor);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const std::string ttl = save(top, "saved");
    ASSERT_FALSE(ttl.empty());
    EXPECT_DOUBLE_EQ(savedValue(ttl, oeq::PD[4].symbol), 9.0) << ttl;
    EXPECT_DOUBLE_EQ(savedValue(ttl, oeq::PD[7].symbol), 5.0) << ttl;  // MID 2 FREQ untouched
}

// A/B and COPY in the host, in the stereo and the M/S editor: a drag makes A (= B), a click on
// B parts them, a wheel notch changes B, and the host's save holds B's ports with A kept in
// the plug-in's state; a click on A returns the drag's value to the host's port; after COPY the
// save holds one setting, as before A/B. The save with both, loaded again, still has both.
TEST_F(Jalv, AbAndCopyReachTheHostAndItsSave) {
    for (const char* uri : {oeqlv2::STEREO_URI, oeqlv2::MS_URI}) {
        SCOPED_TRACE(uri);
        const oeq::Edition& e = *oeqlv2::editionOfUri(uri);
        const int height = e.sets == 2 ? 861 : 693;
        Window top = 0, editor = 0;
        const bool shown = launch({uri}, [&] {
            const Window root = DefaultRootWindow(display);
            top = findWindow(display, root, [&](Window w) { return titled(display, w, e.name); });
            editor = top ? findWindow(display, top, [&](Window w) {
                const auto i = oeqhost::windowInfo(display, w);
                return i.width == 1400 && i.height == height && i.mapped;
            })
                         : 0;
            return top && editor;
        });
        ASSERT_TRUE(shown) << slurp(dir + "/jalv.log");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        auto clickAt = [&](int x, int y) {
            oeqhost::pointerTo(display, editor, x, y);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            oeqhost::buttonPress(display, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            oeqhost::buttonRelease(display, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        };
        auto clickKey = [&](int key) {
            const oeqgui::StripRect& r = oeqgui::KEY_AREA[e.sets - 1][key];
            clickAt(static_cast<int>(std::lround(0.5 * (r.x0 + r.x1) * 1400 / 1200.0)),
                    static_cast<int>(std::lround(e.sets * 168 + 0.5 * (r.y0 + r.y1) * 1400 / 1200.0)));
        };
        // A: MID 1 FREQ dragged up four knob positions, to 9.
        dragMid1FreqUp(editor);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // not a double click with B

        clickKey(oeqgui::KEY_B);
        oeqhost::pointerTo(display, editor, MID1_FREQ_X, MID1_FREQ_Y);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        oeqhost::scroll(display, false);  // B: MID 1 FREQ one notch down, to 8.8
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        cairo_surface_t* shot = oeqhost::grab(display, editor);
        ASSERT_NE(shot, nullptr);
        cairo_surface_write_to_png(shot, (std::string(OEQ_TEST_OUTPUT_DIR) + "/jalv_ab_" + e.key + ".png").c_str());
        cairo_surface_destroy(shot);
        const char* freq = e.params[4].symbol;
        const std::string prefix = e.sets == 2 ? "ms" : "st";
        const std::string b = save(top, prefix + "heardb");
        ASSERT_FALSE(b.empty());
        EXPECT_FLOAT_EQ(static_cast<float>(savedValue(b, freq)), 8.8f) << b;
        EXPECT_NE(b.find("ostrel-eq#keptSetting"), std::string::npos) << b;
        EXPECT_NE(b.find("A 4 9"), std::string::npos) << "A kept, with the drag's value\n" << b;

        clickKey(oeqgui::KEY_A);
        clickKey(oeqgui::KEY_COPY);
        const std::string copied = save(top, prefix + "copied");
        ASSERT_FALSE(copied.empty());
        EXPECT_DOUBLE_EQ(savedValue(copied, freq), 9.0) << copied;
        EXPECT_EQ(copied.find("ostrel-eq#keptSetting"), std::string::npos) << "A = B: one setting\n" << copied;
        jalv.reset();

        // The save with both settings, loaded again: A is the kept one, and a click brings it.
        ASSERT_TRUE(launch({"-l", dir + "/" + prefix + "heardb"}, [&] {
            const Window root = DefaultRootWindow(display);
            top = findWindow(display, root, [&](Window w) { return titled(display, w, e.name); });
            editor = top ? findWindow(display, top, [&](Window w) {
                const auto i = oeqhost::windowInfo(display, w);
                return i.width == 1400 && i.height == height && i.mapped;
            })
                         : 0;
            return top && editor;
        })) << slurp(dir + "/jalv.log");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        clickKey(oeqgui::KEY_A);
        const std::string back = save(top, prefix + "reloaded");
        EXPECT_DOUBLE_EQ(savedValue(back, freq), 9.0) << back;
        EXPECT_NE(back.find("B 4 8.8"), std::string::npos) << "B kept now, with its notch\n" << back;
        jalv.reset();
    }
}

// Runs a JACK command-line tool against the test's server; its output into `out`.
int jackTool(const std::string& jackEnv, const std::string& cmd, const std::string& out) {
    return std::system(("env " + jackEnv + " JACK_NO_START_SERVER=1 " + cmd + " >'" + out + "' 2>&1").c_str());
}

// The first port jack_lsp lists whose name ends in `suffix` and is not `other`'s.
std::string portEnding(const std::string& list, const std::string& suffix, const std::string& notPrefix) {
    std::istringstream in(list);
    for (std::string line; std::getline(in, line);)
        if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            line.rfind(notPrefix, 0) != 0)
            return line;
    return "";
}

TEST_F(Jalv, ShowsTheSpectrumOfWhatItPlays) {
    for (const char* p : {"jack_simple_client", "jack_connect", "jack_lsp"})
        if (!oeqtest::onPath(p)) GTEST_SKIP() << p << " is not installed";
    // The user's switch, as an earlier session left it.
    std::filesystem::create_directories(dir + "/velmora");
    std::ofstream(dir + "/velmora/ui.conf") << "tips=1\nbands=1\nanalyser=1\n";
    const Window editor = start();
    ASSERT_NE(editor, 0u);

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    cairo_surface_t* silent = oeqhost::grab(display, editor);
    ASSERT_NE(silent, nullptr);

    // JACK's example client plays sines of 240 Hz (left) and 720 Hz (right) at 0.2.
    oeqtest::ChildProcess source({"jack_simple_client", "oeqsine"}, {jackEnv, "JACK_NO_START_SERVER=1"}, dir, dir + "/simple.log");
    std::string in_l, in_r;
    ASSERT_TRUE(waitFor(
        [&] {
            jackTool(jackEnv, "jack_lsp", dir + "/ports.txt");
            const std::string ports = slurp(dir + "/ports.txt");
            in_l = portEnding(ports, ":in_l", "system:");
            in_r = portEnding(ports, ":in_r", "system:");
            return !in_l.empty() && !in_r.empty() && ports.find("oeqsine:output2") != std::string::npos;
        },
        10000))
        << slurp(dir + "/ports.txt") << slurp(dir + "/simple.log");
    ASSERT_EQ(jackTool(jackEnv, "jack_connect oeqsine:output1 '" + in_l + "'", dir + "/connect.log"), 0)
        << slurp(dir + "/connect.log");
    ASSERT_EQ(jackTool(jackEnv, "jack_connect oeqsine:output2 '" + in_r + "'", dir + "/connect.log"), 0)
        << slurp(dir + "/connect.log");

    // What jalv plays reaches the editor through the plug-in's messages and is drawn in the
    // graph, the lower half of the window (the status line above it changes as well); where
    // the spectrum stands is the editor's own tests' business.
    cairo_surface_t* shot = nullptr;
    const bool shown = waitFor(
        [&] {
            if (shot) cairo_surface_destroy(shot);
            shot = oeqhost::grab(display, editor);
            return shot && oeqtest::differingPixels(silent, shot, cairo_image_surface_get_height(shot) / 2) > 1000;
        },
        10000);
    ASSERT_NE(shot, nullptr);
    cairo_surface_write_to_png(shot, (std::string(OEQ_TEST_OUTPUT_DIR) + "/jalv_analyser.png").c_str());
    EXPECT_TRUE(shown) << slurp(dir + "/jalv.log");
    cairo_surface_destroy(shot);
    cairo_surface_destroy(silent);
}

}  // namespace

// The M/S plug-in from a state as jalv saves one: the host finds the plug-in by the state,
// loads it with its 31 controls and the second set's values, shows the editor embedded in
// its window, and its next save has the values back, the first set's untouched.
TEST_F(Jalv, LoadsTheMidSidePluginFromAStateAndSavesItBack) {
    struct Value {
        const char* symbol;
        double value;
    };
    const Value SET[] = {{"s_mid2_gain", 3.5}, {"s_high_freq", 2}, {"s_eq_on", 0}, {"listen", 2}};
    std::filesystem::create_directories(dir + "/given");
    {
        std::ofstream state(dir + "/given/state.ttl");
        state << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n\n"
              << "<>\n    a pset:Preset ;\n    lv2:appliesTo <" << oeqlv2::MS_URI << "> ;\n    lv2:port";
        for (const Value& v : SET)
            state << (&v == SET ? " " : " ,\n        ") << "[ lv2:symbol \"" << v.symbol << "\" ; pset:value " << v.value << " ]";
        state << " .\n";
    }
    const std::string log = dir + "/jalv.log";
    Window top = 0, editor = 0;
    // The editor is looked for inside the host's window only: while the host is still putting
    // its window together, a window of the editor's size may stand elsewhere for a moment.
    const bool shown = launch({"-l", dir + "/given"}, [&] {
        const Window root = DefaultRootWindow(display);
        top = findWindow(display, root, [&](Window w) { return titled(display, w, "Ostrel EQ M/S"); });
        editor = top ? findWindow(display, top, [&](Window w) {
            const auto i = oeqhost::windowInfo(display, w);
            return i.width == 1400 && i.height >= 600 && i.mapped;
        })
                     : 0;
        return top && editor;
    });
    ASSERT_TRUE(shown) << "the editor embedded in the host's window\n" << slurp(log);

    const std::string ttl = save(top, "back");
    ASSERT_FALSE(ttl.empty());
    EXPECT_NE(ttl.find(std::string("lv2:appliesTo <") + oeqlv2::MS_URI + ">"), std::string::npos) << ttl;
    for (const Value& v : SET) EXPECT_DOUBLE_EQ(savedValue(ttl, v.symbol), v.value) << v.symbol;
    for (const char* untouched : {"m_mid2_gain", "m_high_freq"}) EXPECT_DOUBLE_EQ(savedValue(ttl, untouched), 0.0) << untouched;
    EXPECT_DOUBLE_EQ(savedValue(ttl, "m_eq_on"), 1.0);
}

// The playback latency JACK reports for the plug-in's left output, as jack_lsp -l prints it
// ("[ MIN MAX ]"); empty while the port is not there.
std::string outputLatency(const std::string& jackEnv, const std::string& dir) {
    const std::string out = dir + "/jack_lsp.txt";
    jackTool(jackEnv, "jack_lsp -l", out);
    std::istringstream in(slurp(out));
    for (std::string line; std::getline(in, line);) {
        // The first output: out_l, or the mono edition's only one.
        const auto endsWith = [&](const char* tail) {
            const size_t n = std::strlen(tail);
            return line.size() >= n && line.compare(line.size() - n, n, tail) == 0;
        };
        if (!(endsWith(":out_l") || endsWith(":out")) || line.rfind("system:", 0) == 0) continue;
        for (std::string next; std::getline(in, next);) {
            const size_t at = next.find("port playback latency = ");
            if (at != std::string::npos) return next.substr(at + 24);
        }
    }
    return "";
}

const std::string LINEAR_LATENCY = "[ " + std::to_string(oeq::latencyOf(oeq::Phase::Linear, 48000)) + " ";

// The linear mode from a state, in every edition: the host restores it, tells
// JACK the mode's latency on the plug-in's ports (so that JACK's clients compensate it), and its
// next save holds the mode again.
TEST_F(Jalv, PlaysTheLinearModeFromAStateWithItsLatencyReported) {
    if (!oeqtest::onPath("jack_lsp")) GTEST_SKIP() << "jack_lsp is not installed";
    for (const char* uri : {oeqlv2::MS_URI, oeqlv2::STEREO_URI, oeqlv2::MONO_URI, oeqlv2::LR_URI}) {
        SCOPED_TRACE(uri);
        const std::string given = dir + "/linear";
        std::filesystem::create_directories(given);
        {
            std::ofstream state(given + "/state.ttl");
            state << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                  << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n<>\n    a pset:Preset ;\n    lv2:appliesTo <"
                  << uri << "> ;\n    lv2:port [ lv2:symbol \"range\" ; pset:value 2 ] ;\n"
                  << "    state:state [ <" OEQ_LV2_PHASE_STATE_URI "> \"linear\" ] .\n";
        }
        const std::string log = dir + "/jalv.log";
        Window top = 0;
        const bool shown = launch({"-l", given}, [&] {
            const Window root = DefaultRootWindow(display);
            top = findWindow(display, root, [&](Window w) { return titled(display, w, "Ostrel EQ"); });
            return top && findWindow(display, top, [&](Window w) {
                       const auto i = oeqhost::windowInfo(display, w);
                       return i.width == 1400 && i.height >= 600 && i.mapped;
                   });
        });
        ASSERT_TRUE(shown) << slurp(log);
        std::string latency;
        EXPECT_TRUE(waitFor([&] { return (latency = outputLatency(jackEnv, dir)).rfind(LINEAR_LATENCY, 0) == 0; }, 5000))
            << latency;
        const std::string ttl = save(top, "back");
        EXPECT_NE(ttl.find("<" OEQ_LV2_PHASE_STATE_URI "> \"linear\""), std::string::npos) << ttl;
        EXPECT_DOUBLE_EQ(savedValue(ttl, "range"), 2.0);
        jalv.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir + "/back", ignored);
    }
}

// LINEAR in the embedded editor while the host runs: a click, and the host's worker makes the
// engine, the latency JACK reports becomes the linear mode's, and the host's save holds it; a
// second click goes back to the oversampler's latency.
TEST_F(Jalv, LinearKeyChangesTheModeWhileTheHostRuns) {
    if (!oeqtest::onPath("jack_lsp")) GTEST_SKIP() << "jack_lsp is not installed";
    const Window editor = start();
    ASSERT_NE(editor, 0u);
    const Window top = [&] {
        Window w = editor;
        while (oeqhost::windowInfo(display, w).parent != DefaultRootWindow(display)) w = oeqhost::windowInfo(display, w).parent;
        return w;
    }();
    std::string latency;
    ASSERT_TRUE(waitFor([&] { return (latency = outputLatency(jackEnv, dir)).rfind("[ 63 ", 0) == 0; }, 5000)) << latency;
    const oeqgui::StripRect& r = oeqgui::KEY_AREA[0][oeqgui::KEY_LINEAR];
    const int x = static_cast<int>(std::lround(0.5 * (r.x0 + r.x1) * 1400 / 1200.0));
    const int y = static_cast<int>(std::lround(168 + 0.5 * (r.y0 + r.y1) * 1400 / 1200.0));
    auto click = [&] {
        oeqhost::pointerTo(display, editor, x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        oeqhost::buttonPress(display, 1);
        oeqhost::buttonRelease(display, 1);
    };
    click();
    EXPECT_TRUE(waitFor([&] { return (latency = outputLatency(jackEnv, dir)).rfind(LINEAR_LATENCY, 0) == 0; }, 5000))
        << latency;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cairo_surface_t* shot = oeqhost::grab(display, editor);
    ASSERT_NE(shot, nullptr);
    cairo_surface_write_to_png(shot, (std::string(OEQ_TEST_OUTPUT_DIR) + "/jalv_linear.png").c_str());
    cairo_surface_destroy(shot);
    const std::string ttl = save(top, "linear");
    EXPECT_NE(ttl.find("<" OEQ_LV2_PHASE_STATE_URI "> \"linear\""), std::string::npos) << ttl;
    click();
    EXPECT_TRUE(waitFor([&] { return (latency = outputLatency(jackEnv, dir)).rfind("[ 63 ", 0) == 0; }, 5000)) << latency;
}

// A factory preset of the M/S plug-in, one that sets both control sets and the range.
TEST_F(Jalv, LoadsAFactoryPreset) {
    const oeq::FactoryPreset* preset = oeq::factoryPreset("ms/centre-focus");
    ASSERT_NE(preset, nullptr);
    double values[oeq::MAX_PARAMS];
    ASSERT_TRUE(oeq::factoryPresetValues(*preset, values));
    loadPresetAndSave(*preset->edition, oeqlv2::factoryPresetUri(*preset), values);
}

// A user's preset as the command line writes it: a bundle of its own in a folder on the
// host's LV2 path, its URI the file's.
TEST_F(Jalv, LoadsAUserPresetBundle) {
    double values[oeq::MAX_PARAMS];
    for (int id = 0; id < oeq::STEREO_EDITION.paramCount; ++id) values[id] = oeq::STEREO_EDITION.params[id].def;
    values[oeq::P_LOW_FREQ] = 3;
    values[oeq::P_HIGH_GAIN] = -2.5;
    values[oeq::P_RANGE] = 2;
    values[oeq::P_OUTPUT] = -1.5;
    const oeq::PresetFile preset{"Bright master", &oeq::STEREO_EDITION, "", oeq::stateText(oeq::STEREO_EDITION, values)};
    std::string why;
    ASSERT_TRUE(oeqlv2::writeUserPresetBundle(dir + "/lv2", preset, why)) << why;
    lv2Path += ":" + dir + "/lv2";
    loadPresetAndSave(oeq::STEREO_EDITION, "file://" + oeqlv2::userPresetBundle(dir + "/lv2", preset.name) + "/preset.ttl",
                      values);
}
