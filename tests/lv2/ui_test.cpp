// The LV2 editor binary as a host loads it: dlopen, instantiate in a host window of a
// private X server with fake host features, ticked through the idle interface; pointer
// input through XTest, and what reaches the host's write and touch functions.
#include <dlfcn.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "gui/layout.h"
#include "gui/prefs.h"
#include "host/x11.h"
#include "lv2/kept_message.h"
#include "lv2/phase.h"
#include "lv2/ports.h"
#include "tests/lv2/urid_map.h"
#include "tests/support/pixels.h"
#include "tests/support/private_config.h"
#include "tests/support/xserver.h"

namespace {

static auto* const xserver = oeqtest::installXServerEnvironment();

static oeqtest::PrivateConfig config("lv2ui");

// What the UI told the fake host, in order: 'b'/'e' touch begin and end, 'w' a write.
struct Call {
    char kind;
    uint32_t port;
    float value;
    bool operator==(const Call& o) const { return kind == o.kind && port == o.port && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, const Call& c) { return os << c.kind << c.port << "=" << c.value; }

// An atom the UI wrote, with the port and format it gave.
struct AtomWrite {
    uint32_t port, format;
    std::vector<uint8_t> bytes;
};

using oeqtest::Urids;

struct FakeHost {
    const oeq::Edition* edition = &oeq::STEREO_EDITION;  // of the plug-in the UI was made for
    Urids* urids = nullptr;                     // the map the UI was given
    std::vector<Call> calls;
    std::vector<AtomWrite> atoms;               // the analyser's requests to the plug-in
    std::vector<AtomWrite> kept;                // the A/B messages to the plug-in
    std::vector<std::pair<int, int>> compares;  // COMPARE's requests: (compare, measure), -1 for a missing one
    std::vector<oeqlv2::PhaseRequest> phases;   // the phase mode's requests
    std::vector<std::pair<int, int>> sizes;  // ui:resize requests
    bool badWrites = false;                  // anything but one float on a parameter port

    static void write(LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t format, const void* buf) {
        auto* h = static_cast<FakeHost*>(c);
        if (port == oeqlv2::PortMap{*h->edition}.control() && format != 0) {
            if (h->compareRequest(size, buf)) return;
            oeqlv2::PhaseRequest r;
            if (h->urids && oeqlv2::readPhaseRequest(oeqlv2::mapPhaseUrids(h->map()), buf, size, r)) {
                h->phases.push_back(r);
                return;
            }
            const auto* b = static_cast<const uint8_t*>(buf);
            const auto* obj = static_cast<const LV2_Atom_Object*>(buf);
            const bool ab = h->urids && size >= sizeof(LV2_Atom_Object) &&
                            (obj->body.otype == (*h->urids)(OEQ_LV2_KEPT_URI) ||
                             obj->body.otype == (*h->urids)(OEQ_LV2_KEPT_ASK_URI));
            (ab ? h->kept : h->atoms).push_back({port, format, std::vector<uint8_t>(b, b + size)});
            return;
        }
        if (size != sizeof(float) || format != 0 || port >= static_cast<uint32_t>(h->edition->paramCount)) {
            h->badWrites = true;
            return;
        }
        h->calls.push_back({'w', port, *static_cast<const float*>(buf)});
    }
    bool compareRequest(uint32_t size, const void* buf) {
        const auto* obj = static_cast<const LV2_Atom_Object*>(buf);
        if (!urids || size < sizeof(LV2_Atom_Object) || obj->body.otype != (*urids)(OEQ_LV2_COMPARE_URI)) return false;
        const LV2_Atom *on = nullptr, *measure = nullptr;
        lv2_atom_object_get(obj, (*urids)(OEQ_LV2_COMPARE_ON_URI), &on, (*urids)(OEQ_LV2_MEASURE_LOUDNESS_URI), &measure,
                            0);
        auto value = [](const LV2_Atom* a) { return a ? int(reinterpret_cast<const LV2_Atom_Bool*>(a)->body != 0) : -1; };
        compares.push_back({value(on), value(measure)});
        return true;
    }
    LV2_URID_Map map() const { return {urids, Urids::map}; }
    static void touch(LV2UI_Feature_Handle c, uint32_t port, bool grabbed) {
        static_cast<FakeHost*>(c)->calls.push_back({grabbed ? 'b' : 'e', port, 0.0f});
    }
    static int resize(LV2UI_Feature_Handle c, int w, int h) {
        static_cast<FakeHost*>(c)->sizes.push_back({w, h});
        return 0;
    }
};

class LV2Ui : public testing::Test {
protected:
    static void SetUpTestSuite() {
        lib_ = dlopen(OEQ_LV2_UI_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib_, nullptr) << dlerror();
        auto* entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(lib_, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        desc_ = entry(0);
        ASSERT_NE(desc_, nullptr);
        EXPECT_EQ(entry(1), nullptr);
        EXPECT_STREQ(desc_->URI, oeqlv2::UI_URI);
    }
    static void TearDownTestSuite() {
        if (lib_) dlclose(lib_);
        lib_ = nullptr;
    }

    void TearDown() override { close(); }

    // Instantiates with the features given: the host window as ui:parent (unless told
    // otherwise), and ui:resize and ui:touch when asked for.
    LV2UI_Handle open(bool withParent = true, bool withResize = true, bool withTouch = true,
                      const char* plugin = oeqlv2::STEREO_URI, bool withMap = false) {
        resizeFeature = {&host, FakeHost::resize};
        touchFeature = {&host, FakeHost::touch};
        parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(parent.id()))};
        std::vector<const LV2_Feature*> list;
        const LV2_Feature resizeF{LV2_UI__resize, &resizeFeature}, touchF{LV2_UI__touch, &touchFeature};
        if (withParent) list.push_back(&parentFeature);
        if (withResize) list.push_back(&resizeF);
        if (withTouch) list.push_back(&touchF);
        // The map, and the host rate through the options.
        mapFeature = {&urids, Urids::map};
        const LV2_Feature mapF{LV2_URID__map, &mapFeature};
        static const float rate = 48000.0f;
        const LV2_Options_Option options[] = {
            {LV2_OPTIONS_INSTANCE, 0, urids(LV2_PARAMETERS__sampleRate), sizeof rate, urids(LV2_ATOM__Float), &rate},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        const LV2_Feature optionsF{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
        if (withMap) {
            list.push_back(&mapF);
            list.push_back(&optionsF);
        }
        list.push_back(nullptr);
        if (const oeq::Edition* e = oeqlv2::editionOfUri(plugin)) host.edition = e;
        host.urids = &urids;
        ui = desc_->instantiate(desc_, plugin, "/nowhere/", FakeHost::write, &host, &widget, list.data());
        return ui;
    }
    void close() {
        if (ui) desc_->cleanup(ui);
        ui = nullptr;
    }

    int idle() { return idleIface()->idle(ui); }
    const LV2UI_Idle_Interface* idleIface() const {
        return static_cast<const LV2UI_Idle_Interface*>(desc_->extension_data(LV2_UI__idleInterface));
    }
    // Host idle calls until the condition holds; X input reaches the UI's own
    // connection a moment after the test sends it.
    bool idleUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 200; ++i) {
            idle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void port(uint32_t index, float value, uint32_t format = 0, uint32_t size = sizeof(float)) {
        desc_->port_event(ui, index, size, format, &value);
    }
    Window child() const {
        const auto kids = oeqhost::children(parent.display(), parent.id());
        return kids.size() == 1 ? kids[0] : 0;
    }
    // Window pixels of a panel point at the default width of 1400.
    static int px(double panel) { return static_cast<int>(std::lround(panel * 0.7)); }

    oeqhost::ParentWindow parent{1600, 900};
    FakeHost host;
    Urids urids;
    LV2_URID_Map mapFeature{};
    LV2UI_Resize resizeFeature{};
    LV2UI_Touch touchFeature{};
    LV2_Feature parentFeature{};
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;

    static inline void* lib_ = nullptr;
    static inline const LV2UI_Descriptor* desc_ = nullptr;
};

// MID 1 FREQ (parameter 4) on the panel.
constexpr double KNOB_X = 656, KNOB_Y = 140;

TEST_F(LV2Ui, EmbedsAtItsDefaultSizeAndGoesAtCleanup) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(host.sizes, (std::vector<std::pair<int, int>>{{1400, 693}}));
    const Window w = child();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(widget), w);
    const auto info = oeqhost::windowInfo(parent.display(), w);
    EXPECT_EQ(info.width, 1400);
    EXPECT_EQ(info.height, 693);
    EXPECT_TRUE(info.mapped);
    EXPECT_EQ(idle(), 0);
    for (const char* uri : {LV2_UI__idleInterface, LV2_UI__showInterface, LV2_UI__resize})
        EXPECT_NE(desc_->extension_data(uri), nullptr) << uri;
    EXPECT_EQ(desc_->extension_data("urn:nothing"), nullptr);
    close();
    EXPECT_TRUE(oeqhost::children(parent.display(), parent.id()).empty());
    EXPECT_TRUE(host.calls.empty());
}

// The host's window took ours with it: idle reports the editor closed, and the host's
// cleanup still finds everything in order.
TEST_F(LV2Ui, ClosedWhenItsWindowGoes) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(idle(), 0);
    oeqhost::destroyWindow(parent.display(), child());
    EXPECT_TRUE(idleUntil([&] { return idle() != 0; }));
    const auto* show = static_cast<const LV2UI_Show_Interface*>(desc_->extension_data(LV2_UI__showInterface));
    EXPECT_NE(show->show(ui), 0);  // nothing left to show
    EXPECT_EQ(show->hide(ui), 0);
    close();
}

TEST_F(LV2Ui, RefusesWhatItCannotEmbed) {
    EXPECT_EQ(open(false), nullptr);  // no ui:parent
    EXPECT_EQ(open(true, true, true, "urn:someone-else"), nullptr);
    EXPECT_EQ(desc_->instantiate(desc_, oeqlv2::STEREO_URI, "/", FakeHost::write, &host, &widget, nullptr), nullptr);

    const std::string keep = std::getenv("DISPLAY");
    setenv("DISPLAY", ":9999", 1);  // no X server there
    EXPECT_EQ(open(), nullptr);
    setenv("DISPLAY", keep.c_str(), 1);
    EXPECT_TRUE(host.sizes.empty());
    EXPECT_TRUE(oeqhost::children(parent.display(), parent.id()).empty());
}

// A value the host sends lands on the knob: it is painted, and the next wheel notch
// starts from it. Bad events change nothing; non-finite values are clamped.
TEST_F(LV2Ui, PortEventsReachTheKnobs) {
    ASSERT_NE(open(), nullptr);
    Display* d = parent.display();
    const Window w = child();
    idle();
    cairo_surface_t* before = oeqhost::grab(d, w);
    ASSERT_NE(before, nullptr);
    port(4, 9.0f);
    idle();
    cairo_surface_t* after = oeqhost::grab(d, w);
    ASSERT_NE(after, nullptr);
    // The knob's face changed; a knob far from it did not.
    auto differing = [&](double cx, double cy) {
        const int stride = cairo_image_surface_get_stride(before);
        const unsigned char* a = cairo_image_surface_get_data(before);
        const unsigned char* b = cairo_image_surface_get_data(after);
        int n = 0;
        for (int y = px(cy) - 20; y <= px(cy) + 20; ++y)
            for (int x = px(cx) - 20; x <= px(cx) + 20; ++x)
                n += std::memcmp(a + y * stride + x * 4, b + y * stride + x * 4, 4) != 0;
        return n;
    };
    EXPECT_GT(differing(KNOB_X, KNOB_Y), 20);
    EXPECT_EQ(differing(912, KNOB_Y), 0);
    cairo_surface_destroy(before);
    cairo_surface_destroy(after);

    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        float sent;
        bool up;
        float written;
    };
    for (const Row& r : {Row{9.0f, false, 8.8f}, Row{std::nanf(""), false, 9.8f}, Row{-inf, true, 0.2f}}) {
        port(4, r.sent);
        port(4, 1.0f, 1);                 // not format 0
        port(4, 1.0f, 0, 2);              // not one float
        port(99, 1.0f);                   // no such port
        port(oeqlv2::PORT_CPU, inf);      // a figure that cannot be shown
        host.calls.clear();
        oeqhost::pointerTo(d, w, px(KNOB_X), px(KNOB_Y));
        oeqhost::scroll(d, r.up);
        EXPECT_TRUE(idleUntil([&] { return host.calls.size() >= 3; })) << r.sent;
        EXPECT_EQ(host.calls, (std::vector<Call>{{'b', 4, 0}, {'w', 4, r.written}, {'e', 4, 0}})) << r.sent;
    }
    EXPECT_FALSE(host.badWrites);
}

// A drag is one touched gesture on its port; a host without ui:touch (nor ui:resize)
// gets the values alone; and
// an editor closed in the middle of a drag still ends the gesture.
TEST_F(LV2Ui, DragIsOneTouchedGesture) {
    for (bool touch : {true, false}) {
        ASSERT_NE(open(true, touch, touch), nullptr);
        Display* d = parent.display();
        const Window w = child();
        idle();
        host.calls.clear();
        oeqhost::pointerTo(d, w, px(KNOB_X), px(KNOB_Y));
        oeqhost::buttonPress(d, 1);
        for (int dy = 10; dy <= 70; dy += 10) {
            oeqhost::pointerTo(d, w, px(KNOB_X), px(KNOB_Y) - dy);
            idleUntil([&] { return !host.calls.empty() && host.calls.back().value >= 5 + dy * 0.04 / 0.7 - 0.01; });
        }
        oeqhost::buttonRelease(d, 1);
        EXPECT_TRUE(idleUntil([&] { return !host.calls.empty() && host.calls.back().kind == 'e'; }) || !touch);

        auto calls = host.calls;
        if (touch) {
            ASSERT_GE(calls.size(), 3u);
            EXPECT_EQ(calls.front(), (Call{'b', 4, 0}));
            EXPECT_EQ(calls.back(), (Call{'e', 4, 0}));
            calls = {calls.begin() + 1, calls.end() - 1};
        }
        ASSERT_FALSE(calls.empty());
        float last = 5.0f;
        for (const Call& c : calls) {
            EXPECT_EQ(c.kind, 'w');
            EXPECT_EQ(c.port, 4u);
            EXPECT_GT(c.value, last);  // in order, each one higher
            last = c.value;
        }
        EXPECT_FLOAT_EQ(last, 9.0f);
        close();
    }

    ASSERT_NE(open(), nullptr);
    idle();
    host.calls.clear();
    oeqhost::pointerTo(parent.display(), child(), px(228), px(140));
    oeqhost::buttonPress(parent.display(), 1);
    ASSERT_TRUE(idleUntil([&] { return !host.calls.empty(); }));
    close();
    EXPECT_EQ(host.calls, (std::vector<Call>{{'b', 0, 0}, {'e', 0, 0}}));
    oeqhost::buttonRelease(parent.display(), 1);
}

// One UI for every edition's plug-in: it takes the size of a front per control set, a value
// the host sends for the second set lands on the lower front, and a click there writes the
// second set's port. The mono plug-in's front says mono, not stereo.
TEST_F(LV2Ui, MadeForTheEditionOfThePluginItServes) {
    struct Row {
        const char* uri;
        int height;
    };
    cairo_surface_t* notes[4] = {};
    const Row rows[] = {{oeqlv2::STEREO_URI, 693}, {oeqlv2::MONO_URI, 693}, {oeqlv2::MS_URI, 861}, {oeqlv2::LR_URI, 861}};
    for (int i = 0; i < 4; ++i) {
        const Row& r = rows[i];
        host.sizes.clear();
        ASSERT_NE(open(true, true, true, r.uri), nullptr) << r.uri;
        EXPECT_EQ(host.sizes, (std::vector<std::pair<int, int>>{{1400, r.height}})) << r.uri;
        const Window w = child();
        EXPECT_EQ(oeqhost::windowInfo(parent.display(), w).height, r.height) << r.uri;
        idle();
        // The upper front's note block.
        cairo_surface_t* shot = oeqhost::grab(parent.display(), w);
        ASSERT_NE(shot, nullptr);
        notes[i] = cairo_image_surface_create(CAIRO_FORMAT_RGB24, px(152), px(64));
        cairo_t* cr = cairo_create(notes[i]);
        cairo_set_source_surface(cr, shot, -px(1824), -px(96));
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(shot);
        if (r.height == 861) {
            port(29, 0.0f);  // the second set's EQ on, off
            host.calls.clear();
            const int y = px(240 + 166);  // the lower front's EQ ON button
            oeqhost::pointerTo(parent.display(), w, px(1772), y);
            oeqhost::buttonPress(parent.display(), 1);
            oeqhost::buttonRelease(parent.display(), 1);
            EXPECT_TRUE(idleUntil([&] { return host.calls.size() >= 3; })) << r.uri;
            EXPECT_EQ(host.calls, (std::vector<Call>{{'b', 29, 0}, {'w', 29, 1}, {'e', 29, 0}})) << r.uri;
        }
        close();
    }
    EXPECT_GT(oeqtest::differingPixels(notes[0], notes[1]), 100);  // "MONO"
    EXPECT_GT(oeqtest::differingPixels(notes[2], notes[3]), 100);  // "MID", "LEFT"
    for (cairo_surface_t* n : notes) cairo_surface_destroy(n);
    EXPECT_FALSE(host.badWrites);
}

// The host resizes its window (or ours); the editor follows within its widths and
// aspect, and tells the host the size it took.
TEST_F(LV2Ui, FollowsTheHostsResizes) {
    ASSERT_NE(open(), nullptr);
    Display* d = parent.display();
    const Window w = child();
    idle();
    struct Row {
        bool ours;  // resize the editor's window rather than the host's
        int width, height, wantW, wantH;
    };
    for (const Row& r : {Row{false, 1000, 800, 1000, 495}, Row{false, 300, 200, 700, 347},
                         Row{false, 3000, 1500, 2600, 1287}, Row{true, 1200, 900, 1200, 594},
                         Row{false, 1400, 693, 1400, 693}}) {
        XResizeWindow(d, r.ours ? w : parent.id(), r.width, r.height);
        XSync(d, False);
        EXPECT_TRUE(idleUntil([&] {
            const auto info = oeqhost::windowInfo(d, w);
            return info.width == r.wantW && info.height == r.wantH;
        })) << r.width;
        EXPECT_EQ(host.sizes.back(), (std::pair<int, int>{r.wantW, r.wantH})) << r.width;
    }
    idle();
    EXPECT_EQ(oeqhost::windowInfo(d, w).width, 1400);
    EXPECT_TRUE(host.calls.empty());
}

// Window pixels of a strip x at 1400.
int gx(double x) { return static_cast<int>(x * 1400 / 1200.0); }
// The analyser's switch in the control row's top line, strip x.
const double ANALYSER_X = 0.5 * (oeqgui::ANALYSER_SWITCH_AREA.x0 + oeqgui::ANALYSER_SWITCH_AREA.x1);

// A/B and COPY through the editor binary: the editor asks the plug-in for its kept setting and
// keeps A/B greyed until the answer. From A = B the first switch writes no port and tells the
// plug-in the setting heard until then as the kept one; after the host's edits a switch writes
// every port that differs inside its own touch, in order; COPY tells the plug-in a copy of the
// setting heard and writes no port.
TEST_F(LV2Ui, AbAndCopyReachTheHostAsTouchedWrites) {
    for (const char* uri : {oeqlv2::STEREO_URI, oeqlv2::MS_URI}) {
        SCOPED_TRACE(uri);
        host.kept.clear();
        ASSERT_NE(open(true, true, true, uri, true), nullptr);
        const oeq::Edition& e = *host.edition;
        const oeqlv2::KeptUrids u = oeqlv2::mapKeptUrids(mapFeature);
        ASSERT_EQ(host.kept.size(), 1u);
        EXPECT_TRUE(oeqlv2::isKeptAsk(u, host.kept[0].bytes.data(), uint32_t(host.kept[0].bytes.size())));
        Display* d = parent.display();
        const Window w = child();
        auto clickKey = [&](int key) {
            const oeqgui::StripRect& r = oeqgui::KEY_AREA[e.sets - 1][key];
            oeqhost::pointerTo(d, w, gx(0.5 * (r.x0 + r.x1)),
                               static_cast<int>(e.sets * 168 + 0.5 * (r.y0 + r.y1) * 1400 / 1200.0));
            oeqhost::buttonPress(d, 1);
            oeqhost::buttonRelease(d, 1);
        };
        auto lastKept = [&](oeq::KeptSetting& k) {
            const AtomWrite& m = host.kept.back();
            EXPECT_EQ(m.format, urids(LV2_ATOM__eventTransfer));
            return oeqlv2::readKeptMessage(u, m.bytes.data(), uint32_t(m.bytes.size()), e, k);
        };
        // The host's values: A.
        const std::vector<std::pair<uint32_t, float>> a = {{2, -3.0f}, {7, 6.0f}, {14, 2.0f}};
        for (auto [p, v] : a) port(p, v);
        idle();
        host.calls.clear();
        clickKey(oeqgui::KEY_B);
        for (int i = 0; i < 20; ++i) idle();
        EXPECT_TRUE(host.calls.empty()) << "no kept setting known yet";
        EXPECT_EQ(host.kept.size(), 1u);

        // The plug-in answers: A = B.
        {
            alignas(8) uint8_t buf[512];
            LV2_Atom_Forge forge;
            lv2_atom_forge_init(&forge, &mapFeature);
            lv2_atom_forge_set_buffer(&forge, buf, sizeof buf);
            ASSERT_TRUE(oeqlv2::forgeKeptMessage(forge, u, e, oeq::KeptSetting{}, false));
            desc_->port_event(ui, oeqlv2::PortMap{e}.notify(), lv2_atom_total_size(reinterpret_cast<LV2_Atom*>(buf)),
                              urids(LV2_ATOM__eventTransfer), buf);
        }
        clickKey(oeqgui::KEY_B);
        ASSERT_TRUE(idleUntil([&] { return host.kept.size() == 2; }));
        oeq::KeptSetting k;
        ASSERT_TRUE(lastKept(k));
        EXPECT_EQ(k.heard, oeq::SLOT_B);
        EXPECT_FALSE(k.same);
        for (auto [p, v] : a) EXPECT_EQ(k.values[p], v) << p;
        for (int i = 0; i < 5; ++i) idle();
        EXPECT_TRUE(host.calls.empty()) << "B is A until it is changed";

        // The host's edits of B, then back to A: one touch per port that differs, in order.
        port(2, 1.5f);
        port(12, 3.0f);
        idle();
        clickKey(oeqgui::KEY_A);
        ASSERT_TRUE(idleUntil([&] { return host.calls.size() >= 6; }));
        EXPECT_EQ(host.calls, (std::vector<Call>{{'b', 2, 0}, {'w', 2, -3}, {'e', 2, 0}, {'b', 12, 0}, {'w', 12, 0}, {'e', 12, 0}}));
        ASSERT_TRUE(lastKept(k));
        EXPECT_EQ(k.heard, oeq::SLOT_A);
        EXPECT_EQ(k.values[2], 1.5);
        EXPECT_EQ(k.values[12], 3.0);
        const std::string shot = std::string(OEQ_TEST_OUTPUT_DIR) + "/lv2_ab_" + e.key + ".png";
        EXPECT_TRUE(oeqhost::grabPng(d, w, shot)) << shot;

        host.calls.clear();
        clickKey(oeqgui::KEY_COPY);
        ASSERT_TRUE(idleUntil([&] { return host.kept.size() == 4; }));
        ASSERT_TRUE(lastKept(k));
        EXPECT_FALSE(k.same);
        for (auto [p, v] : a) EXPECT_EQ(k.values[p], v) << p;
        EXPECT_EQ(k.values[12], e.params[12].def);
        for (int i = 0; i < 5; ++i) idle();
        EXPECT_TRUE(host.calls.empty()) << "COPY writes no port";
        close();
        EXPECT_FALSE(host.badWrites);
    }
}

// What an analyser request says: on, off, or -1 when it is not one.
int requestState(Urids& urids, const AtomWrite& w) {
    if (w.port != oeqlv2::PORT_CONTROL || w.format != urids(LV2_ATOM__eventTransfer)) return -1;
    if (w.bytes.size() < sizeof(LV2_Atom_Object)) return -1;
    const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(w.bytes.data());
    if (lv2_atom_total_size(&obj->atom) != w.bytes.size()) return -1;
    if (obj->atom.type != urids(LV2_ATOM__Object) || obj->body.otype != urids(OEQ_LV2_ANALYSER_URI)) return -1;
    const LV2_Atom* on = nullptr;
    lv2_atom_object_get(obj, urids(OEQ_LV2_ANALYSER_ON_URI), &on, 0);
    if (!on || on->type != urids(LV2_ATOM__Bool)) return -1;
    return reinterpret_cast<const LV2_Atom_Bool*>(on)->body ? 1 : 0;
}

// The plug-in's answer: one feed object as the DSP forges it, a 1 kHz sine at half scale
// in and out, taken at `rate`.
std::vector<uint8_t> feedMessage(Urids& urids, uint32_t n, uint32_t start, double rate) {
    std::vector<float> x(n);
    for (uint32_t i = 0; i < n; ++i) x[i] = 0.5f * std::sin(2 * M_PI * 1000.0 * (start + i) / rate);
    LV2_URID_Map map{&urids, Urids::map};
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &map);
    std::vector<uint8_t> buf(2 * n * sizeof(float) + 256);
    lv2_atom_forge_set_buffer(&forge, buf.data(), buf.size());
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge, &frame, 0, urids(OEQ_LV2_FEED_URI));
    lv2_atom_forge_key(&forge, urids(OEQ_LV2_FEED_IN_URI));
    lv2_atom_forge_vector(&forge, sizeof(float), forge.Float, n, x.data());
    lv2_atom_forge_key(&forge, urids(OEQ_LV2_FEED_OUT_URI));
    lv2_atom_forge_vector(&forge, sizeof(float), forge.Float, n, x.data());
    lv2_atom_forge_key(&forge, urids(LV2_PARAMETERS__sampleRate));
    lv2_atom_forge_double(&forge, rate);
    lv2_atom_forge_pop(&forge, &frame);
    buf.resize(lv2_atom_total_size(reinterpret_cast<const LV2_Atom*>(buf.data())));
    return buf;
}

// The analyser's switch asks the plug-in for its feed through the request port, and the
// feed it sends back shows as the spectrum, at the rate the messages carry; without the
// host's URID map the switch still works but nothing is asked and nothing shown. The same
// port tells the plug-in that the editor opened (the loudness meters run, COMPARE off) and
// went away (both off), and asks it for its phase mode.
TEST_F(LV2Ui, AnalyserSwitchAsksForTheFeedAndShowsIt) {
    for (bool withMap : {true, false}) {
        host.atoms.clear();
        host.compares.clear();
        host.phases.clear();
        ASSERT_NE(open(true, true, true, oeqlv2::STEREO_URI, withMap), nullptr);
        using Requests = std::vector<std::pair<int, int>>;
        EXPECT_EQ(host.compares, (withMap ? Requests{{0, 1}} : Requests{}));
        // It asks for the phase mode, and sets none.
        ASSERT_EQ(host.phases.size(), withMap ? 1u : 0u);
        if (withMap) {
            EXPECT_FALSE(host.phases[0].set);
        }
        Display* d = parent.display();
        const Window w = child();
        idle();
        EXPECT_TRUE(host.atoms.empty());  // off by default: nothing asked
        // A file with the usual lines, as a user's would have, so that it can be seen to come
        // back byte for byte.
        if (config.prefsText().empty()) vmw::prefSave();
        const std::string before = config.prefsText();
        ASSERT_FALSE(before.empty());

        // Beside BAND LIST in the control row's top line.
        oeqhost::pointerTo(d, w, gx(ANALYSER_X), static_cast<int>(168 + 16 * 1400 / 1200.0));
        oeqhost::buttonPress(d, 1);
        oeqhost::buttonRelease(d, 1);
        ASSERT_TRUE(idleUntil([&] { return config.prefsText().find("analyser=1\n") != std::string::npos; })) << withMap;
        idle();
        if (withMap) {
            ASSERT_EQ(host.atoms.size(), 1u);
            EXPECT_EQ(requestState(urids, host.atoms[0]), 1);
        } else {
            EXPECT_TRUE(host.atoms.empty());
        }

        cairo_surface_t* empty = oeqhost::grab(d, w);
        ASSERT_NE(empty, nullptr);
        // Half a second of the plug-in's runs of 1024 samples.
        for (uint32_t at = 0; at < 48000; at += 1024) {
            const std::vector<uint8_t> msg = feedMessage(urids, 1024, at, 96000.0);
            desc_->port_event(ui, oeqlv2::PORT_NOTIFY, msg.size(), urids(LV2_ATOM__eventTransfer), msg.data());
        }
        port(oeqlv2::PORT_NOTIFY, 1.0f);  // a float on the notify port means nothing
        idle();
        cairo_surface_t* fed = oeqhost::grab(d, w);
        ASSERT_NE(fed, nullptr);
        // The feed arrived and was drawn; where the spectrum stands is the editor's own tests'
        // business, and the rate it is cut at the model's.
        if (withMap)
            EXPECT_GT(oeqtest::differingPixels(empty, fed), 1000);
        else
            EXPECT_EQ(oeqtest::differingPixels(empty, fed), 0);
        cairo_surface_destroy(empty);
        cairo_surface_destroy(fed);

        // Off again: the plug-in is told, and the file is as it was.
        oeqhost::pointerTo(d, w, gx(ANALYSER_X), static_cast<int>(168 + 16 * 1400 / 1200.0));
        oeqhost::buttonPress(d, 1);
        oeqhost::buttonRelease(d, 1);
        ASSERT_TRUE(idleUntil([&] { return config.prefsText().find("analyser") == std::string::npos; }));
        idle();
        EXPECT_EQ(config.prefsText(), before);
        if (withMap) {
            ASSERT_EQ(host.atoms.size(), 2u);
            EXPECT_EQ(requestState(urids, host.atoms[1]), 0);
        }
        close();
        EXPECT_EQ(host.atoms.size(), withMap ? 2u : 0u);  // nothing more at cleanup
        EXPECT_EQ(host.compares, (withMap ? Requests{{0, 1}, {0, 0}} : Requests{}));
        EXPECT_FALSE(host.badWrites);
    }
}

// An editor opened with the switch already on asks at once, and one closed while it is
// on tells the plug-in to stop.
TEST_F(LV2Ui, AnalyserFeedFollowsTheEditorsLife) {
    ASSERT_NE(open(true, true, true, oeqlv2::STEREO_URI, true), nullptr);
    Display* d = parent.display();
    idle();
    oeqhost::pointerTo(d, child(), gx(ANALYSER_X), static_cast<int>(168 + 16 * 1400 / 1200.0));
    oeqhost::buttonPress(d, 1);
    oeqhost::buttonRelease(d, 1);
    ASSERT_TRUE(idleUntil([&] { return host.atoms.size() == 1; }));
    close();
    ASSERT_EQ(host.atoms.size(), 2u);
    EXPECT_EQ(requestState(urids, host.atoms[1]), 0);

    // The preference stayed on: the next editor asks while it is being made.
    host.atoms.clear();
    ASSERT_NE(open(true, true, true, oeqlv2::STEREO_URI, true), nullptr);
    ASSERT_EQ(host.atoms.size(), 1u);
    EXPECT_EQ(requestState(urids, host.atoms[0]), 1);
    oeqhost::pointerTo(d, child(), gx(ANALYSER_X), static_cast<int>(168 + 16 * 1400 / 1200.0));
    oeqhost::buttonPress(d, 1);
    oeqhost::buttonRelease(d, 1);
    ASSERT_TRUE(idleUntil([&] { return host.atoms.size() == 2; }));
    EXPECT_EQ(requestState(urids, host.atoms[1]), 0);
    close();
    EXPECT_EQ(host.atoms.size(), 2u);
    EXPECT_EQ(config.prefsText().find("analyser"), std::string::npos);
}

}  // namespace
