// The editor through the CLAP GUI extension, in a real X server: the window's life
// in a host window, pointer input through XTest, and what reaches the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/editions.h"
#include "core/match.h"
#include "core/params.h"
#include "core/phase.h"
#include "dsp/response.h"
#include "dsp/spectrum.h"
#include "gui/layout.h"
#include "gui/match.h"
#include "host/audio.h"
#include "host/events.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/process.h"
#include "host/x11.h"
#include "plugin/clap_editions.h"
#include "tests/dsp/pink_noise.h"
#include "tests/support/fixed_events.h"
#include "tests/support/pixels.h"
#include "tests/support/plugin_module.h"
#include "tests/support/private_config.h"
#include "tests/support/realtime_counters.h"
#include "tests/support/xserver.h"

namespace {

static auto* const xserver = oeqtest::installXServerEnvironment();

static oeqtest::PrivateConfig config("editor");

struct HostEvent {
    int type;  // CLAP_EVENT_PARAM_VALUE, _GESTURE_BEGIN, _GESTURE_END
    clap_id param;
    double value;
    bool operator==(const HostEvent& o) const { return type == o.type && param == o.param && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, const HostEvent& e) {
    return os << "{" << e.type << "," << e.param << "," << e.value << "}";
}
const int VAL = CLAP_EVENT_PARAM_VALUE, BEGIN = CLAP_EVENT_PARAM_GESTURE_BEGIN, END = CLAP_EVENT_PARAM_GESTURE_END;

// The top line's preference switches, strip x.
const double BAND_LIST_X = 0.5 * (oeqgui::BAND_LIST_SWITCH_AREA.x0 + oeqgui::BAND_LIST_SWITCH_AREA.x1);
const double ANALYSER_X = 0.5 * (oeqgui::ANALYSER_SWITCH_AREA.x0 + oeqgui::ANALYSER_SWITCH_AREA.x1);

class Editor : public oeqtest::PluginModuleTest {
protected:
    void SetUp() override { make({}); }

    void make(oeqhost::Host::Options options, const char* pluginId = nullptr) {
        inst.reset();
        host = std::make_unique<oeqhost::Host>(options);
        inst = std::make_unique<oeqhost::Instance>(module(), *host, pluginId);
        ASSERT_TRUE(inst->ok());
        plugin = inst->plugin();
        gui = inst->ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
        ASSERT_NE(gui, nullptr);
    }

    // create + set_parent(host window) + show, the usual opening sequence.
    Window open() {
        EXPECT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
        clap_window_t w{CLAP_WINDOW_API_X11, {}};
        w.x11 = parent.id();
        EXPECT_TRUE(gui->set_parent(plugin, &w));
        EXPECT_TRUE(gui->show(plugin));
        const auto kids = oeqhost::children(parent.display(), parent.id());
        EXPECT_EQ(kids.size(), 1u);
        const Window child = kids.empty() ? 0 : kids[0];
        ticksUntil([&] { return oeqhost::windowInfo(parent.display(), child).mapped; });
        return child;
    }

    // Timer ticks until the condition holds, as a host's timer would fire; X input
    // reaches the plug-in's own connection a moment after the test sends it.
    bool ticksUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 200; ++i) {
            host->fireTimers(plugin);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            host->fireTimers(plugin);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // What the editor sent the host since the last call, through params flush.
    std::vector<HostEvent> hostEvents() {
        oeqhost::InputEvents in;
        oeqhost::OutputEvents out;
        inst->ext<clap_plugin_params_t>(CLAP_EXT_PARAMS)->flush(plugin, in.list(), out.list());
        std::vector<HostEvent> evs;
        for (const auto& r : out.records()) evs.push_back({r.type, r.param, r.type == VAL ? r.value : 0.0});
        return evs;
    }
    double value(clap_id id) const { return inst->paramValue(id); }

    // Window pixels of panel and strip points at the default width of 1400.
    static int px(double panel) { return static_cast<int>(std::lround(panel * 0.7)); }
    static int sx(double strip) { return static_cast<int>(std::lround(strip * 1400 / 1200.0)); }
    static int sy(double strip) { return static_cast<int>(std::lround(168 + strip * 1400 / 1200.0)); }

    void click(Window w, int x, int y) {
        oeqhost::pointerTo(parent.display(), w, x, y);
        oeqhost::buttonPress(parent.display(), 1);
        oeqhost::buttonRelease(parent.display(), 1);
    }
    // A click on a key beside MATCH (oeqgui::StripKey) of an editor with `sets` fronts.
    void clickKey(Window w, int sets, int key) {
        const oeqgui::StripRect& r = oeqgui::KEY_AREA[sets - 1][key];
        click(w, sx(0.5 * (r.x0 + r.x1)),
              static_cast<int>(std::lround(sets * 168 + 0.5 * (r.y0 + r.y1) * 1400 / 1200.0)));
    }
    // The one gesture per control that A/B or APPLY sends: for each id whose value differs
    // between `from` and `to`, in id order.
    static std::vector<HostEvent> gesturesTo(const double* from, const double* to, int count) {
        std::vector<HostEvent> evs;
        for (int id = 0; id < count; ++id)
            if (from[id] != to[id]) evs.insert(evs.end(), {{BEGIN, clap_id(id), 0}, {VAL, clap_id(id), to[id]}, {END, clap_id(id), 0}});
        return evs;
    }
    std::string savedState() {
        std::string text;
        EXPECT_TRUE(inst->saveState(text));
        return text;
    }

    oeqhost::ParentWindow parent{1600, 900};
    std::unique_ptr<oeqhost::Host> host;
    std::unique_ptr<oeqhost::Instance> inst;
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
};

TEST_F(Editor, SizesAndApis) {
    struct Api {
        const char* api;
        bool floating, ok;
    };
    for (const Api& a : {Api{"x11", false, true}, Api{"x11", true, false}, Api{"wayland", false, false},
                         Api{"cocoa", false, false}})
        EXPECT_EQ(gui->is_api_supported(plugin, a.api, a.floating), a.ok) << a.api << a.floating;
    EXPECT_FALSE(gui->is_api_supported(plugin, nullptr, false));
    EXPECT_FALSE(gui->create(plugin, "wayland", false));
    EXPECT_FALSE(gui->create(plugin, "x11", true));

    struct Adjust {
        uint32_t w, h, wantW, wantH;
    };
    for (const Adjust& a : {Adjust{5000, 1, 2600, 1287}, Adjust{100, 9999, 700, 347}, Adjust{1400, 0, 1400, 693}}) {
        uint32_t w = a.w, h = a.h;
        EXPECT_TRUE(gui->adjust_size(plugin, &w, &h));
        EXPECT_EQ(w, a.wantW);
        EXPECT_EQ(h, a.wantH);
    }
    clap_gui_resize_hints_t hints{};
    ASSERT_TRUE(gui->get_resize_hints(plugin, &hints));
    EXPECT_TRUE(hints.can_resize_horizontally && hints.can_resize_vertically && hints.preserve_aspect_ratio);
    EXPECT_EQ(hints.aspect_ratio_width, 2000u);
    EXPECT_EQ(hints.aspect_ratio_height, 990u);
    EXPECT_FALSE(gui->set_scale(plugin, 2.0));
    EXPECT_FALSE(gui->show(plugin));  // no editor yet
    EXPECT_FALSE(gui->hide(plugin));
    clap_window_t w{CLAP_WINDOW_API_X11, {}};
    EXPECT_FALSE(gui->set_parent(plugin, &w));
}

TEST_F(Editor, WindowLifecycleInAHostWindow) {
    Display* d = parent.display();
    ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));  // a second create changes nothing
    EXPECT_EQ(host->timers().size(), 1u);
    EXPECT_EQ(host->timers().begin()->second, 33u);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(gui->get_size(plugin, &w, &h));
    EXPECT_EQ(w, 1400u);
    EXPECT_EQ(h, 693u);

    clap_window_t win{CLAP_WINDOW_API_X11, {}};
    win.x11 = parent.id();
    ASSERT_TRUE(gui->set_parent(plugin, &win));
    ASSERT_TRUE(gui->set_parent(plugin, &win));  // replaces the first window
    auto kids = oeqhost::children(d, parent.id());
    ASSERT_EQ(kids.size(), 1u);
    auto info = oeqhost::windowInfo(d, kids[0]);
    EXPECT_FALSE(info.mapped);
    EXPECT_EQ(info.width, 1400);
    EXPECT_EQ(info.height, 693);

    ASSERT_TRUE(gui->show(plugin));
    EXPECT_TRUE(ticksUntil([&] { return oeqhost::windowInfo(d, kids[0]).mapped; }));
    ASSERT_TRUE(gui->set_size(plugin, 1000, 400));  // taken as given
    ASSERT_TRUE(gui->get_size(plugin, &w, &h));
    EXPECT_EQ(w, 1000u);
    EXPECT_EQ(h, 400u);
    info = oeqhost::windowInfo(d, kids[0]);
    EXPECT_EQ(info.width, 1000);
    EXPECT_EQ(info.height, 400);
    ASSERT_TRUE(gui->hide(plugin));
    EXPECT_TRUE(ticksUntil([&] { return !oeqhost::windowInfo(d, kids[0]).mapped; }));

    gui->destroy(plugin);
    EXPECT_TRUE(host->timers().empty());
    EXPECT_TRUE(oeqhost::children(d, parent.id()).empty());
    EXPECT_FALSE(gui->show(plugin));

    // Opened again on the same connection, this time under the root window.
    ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_EQ(host->timers().size(), 1u);
    clap_window_t none{CLAP_WINDOW_API_X11, {}};
    none.x11 = 0;
    ASSERT_TRUE(gui->set_parent(plugin, &none));
    EXPECT_TRUE(oeqhost::children(d, parent.id()).empty());
    const auto roots = oeqhost::children(d, DefaultRootWindow(d));
    bool found = false;
    for (Window r : roots) found |= oeqhost::windowInfo(d, r).width == 1000 && r != parent.id();
    EXPECT_TRUE(found);
    gui->destroy(plugin);
}

TEST_F(Editor, WindowDestroyedFromOutside) {
    const Window child = open();
    oeqhost::destroyWindow(parent.display(), child);
    ticks(5);  // the pump notices and stops painting; nothing breaks
    EXPECT_TRUE(oeqhost::children(parent.display(), parent.id()).empty());
    EXPECT_TRUE(gui->show(plugin));
    clap_window_t w{CLAP_WINDOW_API_X11, {}};
    w.x11 = parent.id();
    ASSERT_TRUE(gui->set_parent(plugin, &w));
    ASSERT_TRUE(gui->show(plugin));
    EXPECT_EQ(oeqhost::children(parent.display(), parent.id()).size(), 1u);
    ticks(3);
}

TEST_F(Editor, PointerInputReachesTheHostAsGestures) {
    const Window w = open();
    Display* d = parent.display();
    hostEvents();

    // A drag on MID 1 FREQ: 70 pixels up at 0.7 px per panel unit is 100 panel units,
    // four knob positions.
    oeqhost::pointerTo(d, w, px(656), px(140));
    oeqhost::buttonPress(d, 1);
    ASSERT_TRUE(ticksUntil([&] { return host->flushRequests.load() > 0; }));
    for (int dy = 10; dy <= 70; dy += 10) {
        oeqhost::pointerTo(d, w, px(656), px(140) - dy);
        ticksUntil([&] { return std::fabs(value(4) - (5 + dy * 0.04 / 0.7)) < 0.006; });
    }
    oeqhost::buttonRelease(d, 1);
    ticks(3);
    EXPECT_NEAR(value(4), 9.0, 1e-9);
    auto evs = hostEvents();
    ASSERT_GE(evs.size(), 3u);
    EXPECT_EQ(evs.front(), (HostEvent{BEGIN, 4, 0}));
    EXPECT_EQ(evs.back(), (HostEvent{END, 4, 0}));
    double last = 5.0;
    for (size_t i = 1; i + 1 < evs.size(); ++i) {
        EXPECT_EQ(evs[i].type, VAL);
        EXPECT_GT(evs[i].value, last);  // in order, each one higher
        last = evs[i].value;
    }

    struct Step {
        const char* what;
        std::function<void()> act;
        clap_id param;
        double after;
    };
    const Step steps[] = {
        {"wheel up on MID 2 Q", [&] { oeqhost::pointerTo(d, w, px(912), px(140)); oeqhost::scroll(d, true); }, 6, 5.2},
        {"double click on MID 1 FREQ",
         [&] {
             std::this_thread::sleep_for(std::chrono::milliseconds(400));  // not a double click with the drag
             click(w, px(656), px(140));
             click(w, px(656), px(140));
         },
         4, 5.0},
        {"EQ ON button", [&] { click(w, px(1772), px(166)); }, 13, 0.0},
        {"EQ ON lamp", [&] { click(w, px(1772), px(104)); }, 13, 1.0},
        {"60 button", [&] { click(w, px(294), px(150)); }, 1, 1.0},
        {"12k button", [&] { click(w, px(1652), px(150)); }, 12, 1.0},
        {"upper half of the range switch", [&] { click(w, sx(70), sy(60)); }, 14, 0.0},
        {"output knob wheel down", [&] { oeqhost::pointerTo(d, w, sx(1130), sy(72)); oeqhost::scroll(d, false); },
         15, -1.0},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_TRUE(ticksUntil([&] { return value(s.param) == s.after; })) << s.what << ": " << value(s.param);
        const auto got = hostEvents();
        ASSERT_FALSE(got.empty()) << s.what;
        EXPECT_EQ(got.back(), (HostEvent{END, s.param, 0})) << s.what;
        EXPECT_EQ(got[got.size() - 2], (HostEvent{VAL, s.param, s.after})) << s.what;
    }

    // The band list switch is a preference, not a parameter.
    oeqhost::pointerTo(d, w, sx(BAND_LIST_X), sy(16));
    click(w, sx(BAND_LIST_X), sy(16));
    ticks(5);
    EXPECT_TRUE(hostEvents().empty());

    // The embedded window as the user sees it.
    const std::string shot = std::string(OEQ_TEST_OUTPUT_DIR) + "/editor_embedded.png";
    ASSERT_TRUE(oeqhost::grabPng(d, w, shot)) << shot;
}

// The analyser's switch is a preference like the band list's: a click turns it on and
// writes it, a second click takes the line out again and leaves the file byte for byte as it
// was. While it is on, what the plug-in plays reaches the editor and shows as the spectrum.
TEST_F(Editor, AnalyserSwitchShowsWhatThePluginPlays) {
    ASSERT_TRUE(inst->activate(48000, 1, 512));
    ASSERT_TRUE(inst->startProcessing());
    const Window w = open();
    Display* d = parent.display();
    ticks(3);
    // A file with the band list's line in it, as a user's would have.
    const std::string fresh = config.prefsText();
    click(w, sx(BAND_LIST_X), sy(16));
    ASSERT_TRUE(ticksUntil([&] { return config.prefsText() != fresh; }));
    const std::string before = config.prefsText();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.find("analyser"), std::string::npos);

    click(w, sx(ANALYSER_X), sy(16));
    ASSERT_TRUE(ticksUntil([&] { return config.prefsText().find("analyser=1\n") != std::string::npos; }));
    EXPECT_TRUE(hostEvents().empty());  // not a parameter

    oeqhost::AudioBuffer in(2, 512), out(2, 512);
    auto play = [&](int blocks) {
        static uint32_t phase = 0;
        for (int b = 0; b < blocks; ++b) {
            for (uint32_t i = 0; i < 512; ++i, ++phase)
                in.f32(0)[i] = in.f32(1)[i] = 0.5f * std::sin(2 * M_PI * 1000.0 * phase / 48000.0);
            oeqhost::Host::AudioThreadScope audio(*host);
            oeqhost::process(plugin, &in, &out, 512, nullptr, nullptr);
        }
    };
    ticks(2);  // the feed is asked for at the tick after the click
    cairo_surface_t* empty = oeqhost::grab(d, w);
    ASSERT_NE(empty, nullptr);
    for (int i = 0; i < 10; ++i) {
        play(5);
        ticks(1);
    }
    cairo_surface_t* fed = oeqhost::grab(d, w);
    ASSERT_NE(fed, nullptr);
    // Where the spectrum stands is the editor's own tests' business; here it is enough that
    // the feed arrived and was drawn in the graph, the lower half of the window (the status
    // line above it changes as well).
    EXPECT_GT(oeqtest::differingPixels(empty, fed, cairo_image_surface_get_height(fed) / 2), 1000);
    cairo_surface_destroy(empty);
    cairo_surface_destroy(fed);
    const std::string shot = std::string(OEQ_TEST_OUTPUT_DIR) + "/editor_analyser.png";
    EXPECT_TRUE(oeqhost::grabPng(d, w, shot)) << shot;

    click(w, sx(ANALYSER_X), sy(16));
    ASSERT_TRUE(ticksUntil([&] { return config.prefsText().find("analyser") == std::string::npos; }));
    EXPECT_EQ(config.prefsText(), before);
    EXPECT_TRUE(hostEvents().empty());
    gui->destroy(plugin);
}

// LINEAR: a click chooses the linear mode, which is no parameter: the host hears no edit, is
// asked to restart the plug-in, and after the restart the latency is the mode's and the state
// holds it; a second click goes back. While linear the key is lit and the status line shows
// the latency in milliseconds.
TEST_F(Editor, LinearKeyAsksTheHostForARestart) {
    ASSERT_TRUE(inst->activate(48000, 1, 512));
    ASSERT_TRUE(inst->startProcessing());
    const Window w = open();
    Display* d = parent.display();
    // Past MATCH's introduction, so that the top line shows the figures.
    ticks(oeqgui::Match::INTRO_TICKS + 3);
    const oeqgui::StripRect& r = oeqgui::KEY_AREA[0][oeqgui::KEY_LINEAR];
    const double x = 0.5 * (r.x0 + r.x1), y = 0.5 * (r.y0 + r.y1);
    cairo_surface_t* analog = oeqhost::grab(d, w);
    ASSERT_NE(analog, nullptr);
    click(w, sx(x), sy(y));
    ASSERT_TRUE(ticksUntil([&] { return host->restartRequests.load() == 1; }));
    EXPECT_TRUE(hostEvents().empty());
    EXPECT_EQ(inst->latency(), 63u);
    ASSERT_TRUE(inst->restartIfAsked());
    EXPECT_EQ(inst->latency(), oeq::latencyOf(oeq::Phase::Linear, 48000));
    std::string state;
    ASSERT_TRUE(inst->saveState(state));
    EXPECT_NE(state.find("\nphase linear\n"), std::string::npos) << state;
    ticks(3);
    cairo_surface_t* linear = oeqhost::grab(d, w);
    ASSERT_NE(linear, nullptr);
    // The key is lit and the status line names the mode and its latency; the graph stays.
    EXPECT_GT(oeqtest::differingPixels(analog, linear, sy(r.y0), sy(r.y1)), 500);
    EXPECT_GT(oeqtest::differingPixels(analog, linear, sy(0), sy(30)), 100);
    EXPECT_EQ(oeqtest::differingPixels(analog, linear, sy(150)), 0);
    const std::string shot = std::string(OEQ_TEST_OUTPUT_DIR) + "/editor_linear.png";
    EXPECT_TRUE(oeqhost::grabPng(d, w, shot)) << shot;
    cairo_surface_destroy(analog);
    cairo_surface_destroy(linear);

    click(w, sx(x), sy(y));
    ASSERT_TRUE(ticksUntil([&] { return host->restartRequests.load() == 1; }));
    ASSERT_TRUE(inst->restartIfAsked());
    EXPECT_EQ(inst->latency(), 63u);
    gui->destroy(plugin);
}

// The M/S plug-in's editor: a front per control set over the strip, sized and hinted as such,
// where the lower front and LISTEN reach the host as the second set's parameters and Listen.
TEST_F(Editor, MidSideEditorHasAFrontPerSet) {
    make({}, "net.velmora.ostrel-eq.ms");
    uint32_t w = 5000, h = 1;
    ASSERT_TRUE(gui->adjust_size(plugin, &w, &h));
    EXPECT_EQ(w, 2600u);
    EXPECT_EQ(h, 1599u);
    clap_gui_resize_hints_t hints{};
    ASSERT_TRUE(gui->get_resize_hints(plugin, &hints));
    EXPECT_EQ(hints.aspect_ratio_width, 2000u);
    EXPECT_EQ(hints.aspect_ratio_height, 1230u);

    const Window win = open();
    Display* d = parent.display();
    ASSERT_TRUE(gui->get_size(plugin, &w, &h));
    EXPECT_EQ(w, 1400u);
    EXPECT_EQ(h, 861u);
    const auto info = oeqhost::windowInfo(d, win);
    EXPECT_EQ(info.width, 1400);
    EXPECT_EQ(info.height, 861);
    hostEvents();

    // The strip starts under both fronts.
    auto stripY = [](double strip) { return static_cast<int>(std::lround(2 * 168 + strip * 1400 / 1200.0)); };
    struct Step {
        const char* what;
        std::function<void()> act;
        clap_id param;
        double after;
    };
    const Step steps[] = {
        {"lower EQ ON", [&] { click(win, px(1772), px(240 + 166)); }, 29, 0.0},
        {"lower 12k", [&] { click(win, px(1652), px(240 + 150)); }, 28, 1.0},
        {"wheel up on lower MID 2 Q", [&] { oeqhost::pointerTo(d, win, px(912), px(240 + 140)); oeqhost::scroll(d, true); },
         22, 5.2},
        {"upper EQ ON", [&] { click(win, px(1772), px(166)); }, 13, 0.0},
        {"lower half of LISTEN", [&] { click(win, sx(230), stripY(100)); }, 30, 1.0},
        {"range switch under both fronts", [&] { click(win, sx(70), stripY(60)); }, 14, 0.0},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_TRUE(ticksUntil([&] { return value(s.param) == s.after; })) << s.what << ": " << value(s.param);
        const auto got = hostEvents();
        ASSERT_GE(got.size(), 3u) << s.what;
        EXPECT_EQ(got[got.size() - 3], (HostEvent{BEGIN, s.param, 0})) << s.what;
        EXPECT_EQ(got[got.size() - 2], (HostEvent{VAL, s.param, s.after})) << s.what;
        EXPECT_EQ(got.back(), (HostEvent{END, s.param, 0})) << s.what;
    }
    const std::string shot = std::string(OEQ_TEST_OUTPUT_DIR) + "/editor_ms.png";
    ASSERT_TRUE(oeqhost::grabPng(d, win, shot)) << shot;
    gui->destroy(plugin);
}

// A/B and COPY through the real plug-in. A fresh instance is A = B: the first click on B
// parts them without a host edit. After the host's edits of B, a switch reaches the host as one
// gesture per control that differs, in order, and nothing else; the setting heard before is the
// kept one, which the state saves after the heard lines. COPY makes A = B without a host edit
// (the state is one setting again), and the copy stays as it is while the heard one changes.
TEST_F(Editor, AbAndCopyReachTheHostAsOneGesturePerChangedControl) {
    struct Row {
        const char* id;
        std::vector<std::pair<clap_id, double>> a, b;  // the host's edits before and after B
    };
    const Row rows[] = {
        {"net.velmora.ostrel-eq", {{2, -3}, {7, 6}, {15, -4.5}}, {{2, 1.5}, {12, 3}}},
        {"net.velmora.ostrel-eq.ms", {{2, -3}, {18, 1.5}, {30, 2}}, {{18, -1}, {29, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        make({}, row.id);
        const oeq::Edition& e = *oeqclap::editionById(row.id);
        auto hostSets = [&](const std::vector<std::pair<clap_id, double>>& values) {
            oeqhost::InputEvents own;
            for (auto [id, v] : values) own.paramValue(id, v);
            oeqhost::OutputEvents ignored;
            inst->ext<clap_plugin_params_t>(CLAP_EXT_PARAMS)->flush(plugin, own.list(), ignored.list());
        };
        auto current = [&](double* v) {
            for (int id = 0; id < e.paramCount; ++id) v[id] = value(id);
        };
        auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
        hostSets(row.a);
        double a[oeq::MAX_PARAMS], b[oeq::MAX_PARAMS];
        current(a);

        const Window w = open();
        ticks(3);
        hostEvents();
        clickKey(w, e.sets, oeqgui::KEY_B);
        ticks(5);
        EXPECT_TRUE(hostEvents().empty()) << "A = B: B is A until it is changed";
        EXPECT_EQ(lines(savedState()), e.paramCount);
        hostSets(row.b);
        current(b);
        const std::string stateB = savedState();
        EXPECT_EQ(lines(stateB), 2 * e.paramCount) << "heard B, kept A";
        EXPECT_NE(stateB.find("\nA 2 -3\n"), std::string::npos) << stateB;

        const int flushes = host->flushRequests.load();
        clickKey(w, e.sets, oeqgui::KEY_A);
        ASSERT_TRUE(ticksUntil([&] { return host->flushRequests.load() > flushes; }));
        ticks(2);
        EXPECT_EQ(hostEvents(), gesturesTo(b, a, e.paramCount));
        for (int id = 0; id < e.paramCount; ++id) EXPECT_EQ(value(id), a[id]) << id;
        const std::string stateA = savedState();
        EXPECT_EQ(stateA.substr(stateA.find("\nB 0 ") + 1, 4), "B 0 ") << stateA;
        const std::string shot = std::string(OEQ_TEST_OUTPUT_DIR) + "/editor_ab_" + e.key + ".png";
        EXPECT_TRUE(oeqhost::grabPng(parent.display(), w, shot)) << shot;

        clickKey(w, e.sets, oeqgui::KEY_B);
        ASSERT_TRUE(ticksUntil([&] { return value(2) == b[2]; }));
        ticks(2);
        EXPECT_EQ(hostEvents(), gesturesTo(a, b, e.paramCount));

        clickKey(w, e.sets, oeqgui::KEY_COPY);
        ASSERT_TRUE(ticksUntil([&] { return lines(savedState()) == e.paramCount; })) << "A = B: one setting";
        EXPECT_TRUE(hostEvents().empty()) << "COPY is no host edit";
        hostSets({{2, 4.0}});
        char copied[64];
        std::snprintf(copied, sizeof copied, "\nA 2 %.17g\n", b[2]);
        EXPECT_NE(savedState().find(copied), std::string::npos) << "the copy stays: " << savedState();
        gui->destroy(plugin);
    }
}

// MATCH through the real plug-in while it plays: pink noise is the mix, the same noise
// through a known setting of the panel (rendered beforehand by a second instance) the
// reference. Each learn step is lit while its signal plays and clicked again at its end;
// APPLY then writes the fit of exactly what the plug-in was given (its input, not what its
// current setting makes of it: the mix plays through a setting of its own) as one gesture
// per changed control, which recovers the known setting's shape.
TEST_F(Editor, MatchLearnsTheInputAndAppliesTheFit) {
    struct Row {
        const char* id;
        std::vector<std::pair<clap_id, double>> known;    // the reference's setting
        std::vector<std::pair<clap_id, double>> playing;  // the instance's own while learning
    };
    const Row rows[] = {
        {"net.velmora.ostrel-eq", {{0, 3}, {1, 2}, {5, -3}, {7, 6}, {11, 2.5}}, {{8, 4}}},
        // Mid and side each with a setting of their own; the side's high shelf cut.
        {"net.velmora.ostrel-eq.ms", {{5, 3}, {7, 7}, {16, -3}, {17, 2}, {27, -2.5}}, {{2, -4}, {24, 3}}},
    };
    constexpr uint32_t BLOCK = 512, FRAMES = 1 << 17;
    const std::vector<float> l = oeqtest::pinkNoise(FRAMES, 48000, 0.1, 11);
    const std::vector<float> r = oeqtest::pinkNoise(FRAMES, 48000, 0.1, 12);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // The reference: the noise through the known setting, in a second instance.
        make({}, row.id);
        std::vector<float> refL(FRAMES), refR(FRAMES);
        {
            ASSERT_TRUE(inst->activate(48000, 1, BLOCK));
            ASSERT_TRUE(inst->startProcessing());
            oeqhost::InputEvents settings;
            for (auto [id, v] : row.known) settings.paramValue(id, v);
            oeqhost::AudioBuffer in(2, BLOCK), out(2, BLOCK);
            oeqhost::Host::AudioThreadScope audio(*host);
            for (uint32_t at = 0; at < FRAMES; at += BLOCK) {
                std::copy(&l[at], &l[at] + BLOCK, in.f32(0));
                std::copy(&r[at], &r[at] + BLOCK, in.f32(1));
                oeqhost::process(plugin, &in, &out, BLOCK, at == 0 ? &settings : nullptr, nullptr);
                std::copy(out.f32(0), out.f32(0) + BLOCK, &refL[at]);
                std::copy(out.f32(1), out.f32(1) + BLOCK, &refR[at]);
            }
        }
        make({}, row.id);
        const oeq::Edition& e = *oeqclap::editionById(row.id);
        ASSERT_TRUE(inst->activate(48000, 1, BLOCK));
        ASSERT_TRUE(inst->startProcessing());
        const Window w = open();
        Display* d = parent.display();
        // Strip units to window pixels, under the edition's fronts.
        auto stripX = [](double x) { return static_cast<int>(std::lround(x * 1400 / 1200.0)); };
        auto stripY = [&](double y) { return static_cast<int>(std::lround(e.sets * 168 + y * 1400 / 1200.0)); };
        const oeqgui::StripRect* steps = oeqgui::MATCH_STEP_AREA;
        auto midY = [&](int step) { return 0.5 * (steps[step].y0 + steps[step].y1); };
        // Lit: amber left of its label.
        auto stepLit = [&](int step) {
            cairo_surface_t* shot = oeqhost::grab(d, w);
            if (!shot) return false;
            uint32_t v;
            std::memcpy(&v,
                        cairo_image_surface_get_data(shot) + stripY(midY(step)) * cairo_image_surface_get_stride(shot) +
                            4 * stripX(steps[step].x0 + 4),
                        4);
            cairo_surface_destroy(shot);
            return (v & 0xffffff) == 0xf2c14e;
        };
        auto clickStep = [&](int step) { click(w, stripX(0.5 * (steps[step].x0 + steps[step].x1)), stripY(midY(step))); };
        oeqhost::AudioBuffer in(2, BLOCK), out(2, BLOCK);
        // Blocks of x on the audio thread, a timer tick after every eighth as a host's would
        // come, and a last one to take the rest.
        auto play = [&](const std::vector<float>& a, const std::vector<float>& b, uint32_t frames) {
            for (uint32_t at = 0; at < frames; at += BLOCK) {
                std::copy(&a[at], &a[at] + BLOCK, in.f32(0));
                std::copy(&b[at], &b[at] + BLOCK, in.f32(1));
                {
                    oeqhost::Host::AudioThreadScope audio(*host);
                    oeqhost::process(plugin, &in, &out, BLOCK, nullptr, nullptr);
                }
                if (at / BLOCK % 8 == 7) host->fireTimers(plugin);
            }
            host->fireTimers(plugin);
        };
        const std::vector<float> silence(BLOCK, 0.0f);
        auto learn = [&](int step, const std::vector<float>& a, const std::vector<float>& b) {
            clickStep(step);
            ASSERT_TRUE(ticksUntil([&] { return stepLit(step); })) << "step " << step;
            // The feed is asked for the input at the next tick and served by the next block:
            // silence meanwhile, which learns nothing.
            for (int i = 0; i < 3; ++i) play(silence, silence, BLOCK);
            play(a, b, FRAMES);
            if (step == 0) {
                const std::string shot = std::string(OEQ_TEST_OUTPUT_DIR) + "/editor_match_learning_" + e.key + ".png";
                EXPECT_TRUE(oeqhost::grabPng(d, w, shot)) << shot;
            }
            clickStep(step);
            ASSERT_TRUE(ticksUntil([&] { return !stepLit(step); })) << "step " << step;
        };
        {
            oeqhost::InputEvents own;
            for (auto [id, v] : row.playing) own.paramValue(id, v);
            oeqhost::OutputEvents ignored;
            inst->ext<clap_plugin_params_t>(CLAP_EXT_PARAMS)->flush(plugin, own.list(), ignored.list());
        }
        ASSERT_NO_FATAL_FAILURE(learn(0, refL, refR));
        ASSERT_NO_FATAL_FAILURE(learn(1, l, r));
        const std::string shot = std::string(OEQ_TEST_OUTPUT_DIR) + "/editor_match_" + e.key + ".png";
        EXPECT_TRUE(oeqhost::grabPng(d, w, shot)) << shot;
        EXPECT_EQ(config.prefsText().find("analyser"), std::string::npos) << "learning left the user's switch alone";

        // What the editor learned, made here from the same input: the mean of the pair with one
        // control set, the halves with two.
        oeq::MatchRequest request;
        request.edition = &e;
        for (int id = 0; id < e.paramCount; ++id) request.values[id] = value(id);
        for (int which = 0; which < 2; ++which) {
            const std::vector<float>& a = which == 0 ? refL : l;
            const std::vector<float>& b = which == 0 ? refR : r;
            oeq::Spectrum first(48000, oeq::Spectrum::Mode::Average), second(48000, oeq::Spectrum::Mode::Average);
            std::vector<float> x(FRAMES), y(FRAMES);
            for (uint32_t i = 0; i < FRAMES; ++i) {
                x[i] = e.sets == 1 || e.layout == oeq::Layout::MidSide ? 0.5f * (a[i] + b[i]) : a[i];
                y[i] = e.layout == oeq::Layout::MidSide ? 0.5f * (a[i] - b[i]) : b[i];
            }
            first.push(x.data(), FRAMES);
            second.push(y.data(), FRAMES);
            (which == 0 ? request.reference : request.mix)[0] = oeq::bandLevels(first);
            if (e.sets == 2) (which == 0 ? request.reference : request.mix)[1] = oeq::bandLevels(second);
        }
        const oeq::MatchResult want = oeq::matchTone(request);
        double before[oeq::MAX_PARAMS];
        std::copy(request.values, request.values + oeq::MAX_PARAMS, before);

        hostEvents();
        const int flushes = host->flushRequests.load();
        const auto t0 = std::chrono::steady_clock::now();
        clickStep(2);
        bool applied = false;
        for (int i = 0; i < 6000 && !applied; ++i) {
            host->fireTimers(plugin);
            applied = host->flushRequests.load() > flushes;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(applied);
        std::printf("[ MATCH    ] %s: the fit took %.2f s in the editor\n", e.key,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        std::vector<HostEvent> expected;
        for (int id = 0; id < e.paramCount; ++id) {
            EXPECT_EQ(value(id), want.values[id]) << "parameter " << id;
            if (want.values[id] != before[id])
                expected.insert(expected.end(),
                                {{BEGIN, clap_id(id), 0}, {VAL, clap_id(id), want.values[id]}, {END, clap_id(id), 0}});
        }
        EXPECT_EQ(hostEvents(), expected);
        EXPECT_EQ(value(oeq::P_OUTPUT), before[oeq::P_OUTPUT]);
        const std::string appliedShot = std::string(OEQ_TEST_OUTPUT_DIR) + "/editor_match_applied_" + e.key + ".png";
        EXPECT_TRUE(oeqhost::grabPng(d, w, appliedShot)) << appliedShot;


        // The fitted shape is the known one's, each set's, within a decibel (the level the
        // match leaves alone taken off).
        double known[oeq::MAX_PARAMS], fitted[oeq::MAX_PARAMS];
        for (int id = 0; id < e.paramCount; ++id) known[id] = e.params[id].def, fitted[id] = value(id);
        for (auto [id, v] : row.known) known[id] = v;
        const std::vector<double> hz = oeq::Spectrum::sixthOctaveCentres(40, 12000);
        for (int set = 0; set < e.sets; ++set) {
            std::vector<double> a(hz.size()), b(hz.size());
            oeq::responseAt(oeq::settingFromValues(known, set), hz.data(), int(hz.size()), a.data());
            oeq::responseAt(oeq::settingFromValues(fitted, set), hz.data(), int(hz.size()), b.data());
            double mean = 0, worst = 0;
            for (size_t i = 0; i < hz.size(); ++i) mean += (b[i] - a[i]) / hz.size();
            for (size_t i = 0; i < hz.size(); ++i) worst = std::fmax(worst, std::fabs(b[i] - a[i] - mean));
            EXPECT_LT(worst, 1.0) << "set " << set;
        }

        // The way back: the setting before the match went to B, and a click there brings it
        // back as one gesture per control the fit moved.
        double matched[oeq::MAX_PARAMS];
        for (int id = 0; id < e.paramCount; ++id) matched[id] = value(id);
        clickKey(w, e.sets, oeqgui::KEY_B);
        ASSERT_TRUE(ticksUntil([&] {
            for (int id = 0; id < e.paramCount; ++id)
                if (value(id) != before[id]) return false;
            return true;
        }));
        ticks(2);
        EXPECT_EQ(hostEvents(), gesturesTo(matched, before, e.paramCount));
        for (int id = 0; id < e.paramCount; ++id) EXPECT_EQ(value(id), before[id]) << id;
        gui->destroy(plugin);
    }
}

// Knobs dragged in the open editor while the host plays, as a mastering session goes: the
// host's audio thread, counted from outside the plug-in file, allocates, frees, locks and
// calls the kernel for none of it, and the drags reach the host paired, in order, ending at
// the values the plug-in holds.
TEST_F(Editor, DragsWhileTheHostPlays) {
    const Window w = open();
    Display* d = parent.display();
    hostEvents();
    ASSERT_TRUE(plugin->activate(plugin, 48000, 32, 256));

    std::atomic<bool> stop{false};
    std::vector<oeqhost::OutputEvents::Rec> seen;
    oeqtest::RealtimeCounts counted;
    long blocks = 0;
    std::thread audio([&] {
        oeqhost::Host::AudioThreadScope scope(*host);
        plugin->start_processing(plugin);
        oeqhost::AudioBuffer in(2, 256), out(2, 256);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
        oeqtest::FixedEvents events(1 << 14);
        void* volatile warm = std::malloc(1);
        std::free(warm);
        oeqtest::trapSyscalls();
        while (!stop.load()) {
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < 256; ++i) in.f32(c)[i] = noise(rng);
            clap_process_t p = oeqhost::makeProcess(&in, &out, 256, nullptr, nullptr);
            p.out_events = events.list();
            const oeqtest::RealtimeCounts before = oeqtest::realtimeCounts();
            {
                oeqtest::Counting counting;
                plugin->process(plugin, &p);
            }
            counted += oeqtest::realtimeCounts() - before;
            events.takeInto(seen);
            ++blocks;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        plugin->stop_processing(plugin);
    });
    // Eight drags up and down over MID 1 GAIN, MID 2 Q and the output knob.
    const int knobs[][2] = {{px(452), px(140)}, {px(912), px(140)}, {sx(1130), sy(72)}};
    for (int drag = 0; drag < 8; ++drag) {
        const int x = knobs[drag % 3][0], y = knobs[drag % 3][1];
        oeqhost::pointerTo(d, w, x, y);
        oeqhost::buttonPress(d, 1);
        ticks(2);
        for (int dy = 6; dy <= 60; dy += 6) {
            oeqhost::pointerTo(d, w, x, y + (drag % 2 ? dy : -dy));
            ticks(1);
        }
        oeqhost::buttonRelease(d, 1);
        ticks(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(450));  // never a double click
    }
    ticks(3);
    stop.store(true);
    audio.join();
    plugin->deactivate(plugin);
    EXPECT_GT(blocks, 100);
    EXPECT_EQ(counted, oeqtest::RealtimeCounts{}) << "on the audio thread, over " << blocks << " blocks";

    for (const auto& e : hostEvents()) seen.push_back({0, static_cast<uint16_t>(e.type), 0, e.param, e.value});
    std::map<clap_id, bool> open;
    std::map<clap_id, double> last;
    int gestures = 0;
    for (const auto& r : seen) {
        if (r.type == BEGIN) {
            EXPECT_FALSE(open[r.param]) << "second begin for " << r.param;
            open[r.param] = true;
            ++gestures;
        } else if (r.type == END) {
            EXPECT_TRUE(open[r.param]) << "end without begin for " << r.param;
            open[r.param] = false;
        } else {
            EXPECT_TRUE(open[r.param]) << "value outside a gesture for " << r.param;
            last[r.param] = r.value;
        }
    }
    EXPECT_EQ(gestures, 8);
    for (const auto& o : open) EXPECT_FALSE(o.second) << "gesture of " << o.first << " never ended";
    EXPECT_EQ(last.size(), 3u);
    for (const auto& [id, v] : last) EXPECT_EQ(v, value(id)) << "parameter " << id;
}

TEST_F(Editor, ClosedInTheMiddleOfADrag) {
    const Window w = open();
    hostEvents();
    oeqhost::pointerTo(parent.display(), w, px(228), px(140));
    oeqhost::buttonPress(parent.display(), 1);
    ASSERT_TRUE(ticksUntil([&] { return host->flushRequests.load() > 0; }));
    const int flushes = host->flushRequests.load();
    gui->destroy(plugin);
    EXPECT_GT(host->flushRequests.load(), flushes);
    EXPECT_EQ(hostEvents(), (std::vector<HostEvent>{{BEGIN, 0, 0}, {END, 0, 0}}));
    oeqhost::buttonRelease(parent.display(), 1);
    inst.reset();  // the plug-in's destroy adds nothing further
}

TEST_F(Editor, HostWithoutTimerSupport) {
    oeqhost::Host::Options o;
    o.timerSupport = false;
    make(o);
    open();
    EXPECT_TRUE(host->timers().empty());
    // Sizes are taken as given, even ones no window can have; the server's refusal is
    // dropped on our connection.
    ASSERT_TRUE(gui->set_size(plugin, 0, 0));
    ASSERT_TRUE(gui->set_size(plugin, 1200, 594));
    gui->destroy(plugin);
}

TEST_F(Editor, NoXServerLeavesTheHostUnaffected) {
    const char* saved = std::getenv("DISPLAY");
    const std::string keep = saved ? saved : "";
    for (const char* display : {static_cast<const char*>(nullptr), ":9999"}) {
        if (display)
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
        make({});
        EXPECT_FALSE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
        EXPECT_TRUE(host->timers().empty());
        clap_window_t w{CLAP_WINDOW_API_X11, {}};
        EXPECT_FALSE(gui->set_parent(plugin, &w));
        EXPECT_FALSE(gui->show(plugin));
        gui->destroy(plugin);
        // Parameters and processing carry on.
        ASSERT_TRUE(inst->activate(48000, 1, 256));
        EXPECT_EQ(inst->latency(), 63u);
    }
    setenv("DISPLAY", keep.c_str(), 1);
}

}  // namespace
