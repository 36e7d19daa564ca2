// Whole editor frames painted into image surfaces and probed pixel by pixel. Probe
// points come from the layout tables and the drawn geometry; the panel picture is
// left out so that every probe sees the live parts on a known background.
#include <gtest/gtest.h>

#include <cairo.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "gui/layout.h"
#include "gui/prefs.h"
#include "tests/support/pixels.h"
#include "tests/support/private_config.h"

namespace {

// The preferences must come from an empty private folder, never from the real home; the
// folder goes when the program ends.
class PrivatePrefs : public ::testing::Environment {
public:
    void SetUp() override {
        config_ = std::make_unique<oeqtest::PrivateConfig>("draw");
        vmw::prefsResetForTest();
    }
    void TearDown() override { config_.reset(); }

private:
    std::unique_ptr<oeqtest::PrivateConfig> config_;
};
[[maybe_unused]] ::testing::Environment* const privatePrefs = ::testing::AddGlobalTestEnvironment(new PrivatePrefs);

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

bool near(Rgb a, Rgb b, int tol = 2) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

const Rgb BACKGROUND{10, 10, 10};
const Rgb POINTER{22, 24, 28};
const Rgb RING{208, 154, 16};
const Rgb PRESSED_FACE{164, 170, 180};
const Rgb PRESSED_OUTLINE{242, 193, 78};
const Rgb AMBER{255, 217, 138};
const Rgb CURVE{77, 163, 255};
const Rgb ZERO_LINE{90, 94, 102};
const Rgb STRIP_BG{25, 27, 31};

constexpr double DEG = M_PI / 180.0;

Rgb pixel(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
}

// An editor at width 2400: one strip unit is two pixels, so the 1-unit grid lines
// cover whole pixel rows and their colours can be probed exactly.
struct DrawFixture : EditorFixture {
    std::vector<double> now = std::vector<double>(160, 0.0);
    std::vector<double> flat = std::vector<double>(160, 0.0);
    int curveCalls = 0;
    cairo_surface_t* frame = nullptr;

    std::vector<double> second = std::vector<double>(160, 0.0);
    int secondCalls = 0;

    explicit DrawFixture(int width = 2400, const oeq::Edition& e = oeq::STEREO_EDITION) : EditorFixture(width, e) {
        gui.curves = [this](std::vector<double>& n, std::vector<double>& f) {
            ++curveCalls;
            n = now;
            f = flat;
        };
        gui.secondCurve = [this](std::vector<double>& n) {
            ++secondCalls;
            n = second;
        };
        setPrefs(true, true);
    }
    ~DrawFixture() {
        if (frame) cairo_surface_destroy(frame);
    }
    // prefs() refreshes first and then stays put for a second, long enough for a frame.
    static void setPrefs(bool bands, bool tips) {
        vmw::prefs()->bands = bands;
        vmw::prefs()->tips = tips;
    }
    void paint(int height = 0, cairo_format_t format = CAIRO_FORMAT_ARGB32) {
        if (frame) cairo_surface_destroy(frame);
        frame = cairo_image_surface_create(format, gui.width, height ? height : gui.height);
        cairo_t* cr = cairo_create(frame);
        gui.drawTo(cr);
        cairo_destroy(cr);
    }
    Rgb at(double x, double y) const { return pixel(frame, int(std::floor(x)), int(std::floor(y))); }
    Rgb panelAt(double x, double y, int front = 0) const { return at(px(x), panelY(y, front)); }
    Rgb stripAt(double x, double y) const { return at(stripX(x), stripY(y)); }
    Rgb graphAt(double x, double y) const { return stripAt(x, y + 150); }
};

double pointerX(double cx, double deg, double d) { return cx + d * std::sin(deg * DEG); }
double pointerY(double cy, double deg, double d) { return cy - d * std::cos(deg * DEG); }

TEST(EditorFrame, LampGlowsOnlyWhenEqIsIn) {
    struct Row {
        double eqOn;
        Rgb lens;
        bool glow;
    };
    const Row rows[] = {{1, {92, 255, 106}, true}, {0, {40, 70, 40}, false}};
    for (const Row& r : rows) {
        DrawFixture f;
        f.values[oeq::P_EQ_ON] = r.eqOn;
        f.paint();
        EXPECT_TRUE(near(f.panelAt(oeqgui::LED_X, oeqgui::LED_Y), r.lens)) << f.panelAt(oeqgui::LED_X, oeqgui::LED_Y);
        // Between the lens (radius 7) and the glow's rim (radius 20).
        const Rgb halo = f.panelAt(oeqgui::LED_X + 12, oeqgui::LED_Y);
        EXPECT_EQ(halo.g > BACKGROUND.g + 20, r.glow) << halo;
        if (!r.glow) {
            EXPECT_EQ(halo, BACKGROUND);
        }
    }
}

TEST(EditorFrame, PressedButtonsFollowTheSelectorBits) {
    struct Row {
        double low, high, eqOn;
        bool pressed[BUTTON_COUNT];  // OEQBTN order: "60", "100", "12k", "8k", EQ ON
    };
    const Row rows[] = {
        {0, 1, 1, {false, false, true, false, true}},  {1, 2, 0, {true, false, false, true, false}},
        {2, 0, 1, {false, true, false, false, true}},  {3, 3, 1, {true, true, true, true, true}},
    };
    for (const Row& r : rows) {
        DrawFixture f;
        f.values[oeq::P_LOW_FREQ] = r.low;
        f.values[oeq::P_HIGH_FREQ] = r.high;
        f.values[oeq::P_EQ_ON] = r.eqOn;
        f.paint();
        for (int b = 0; b < BUTTON_COUNT; ++b) {
            const ButtonPlace& p = OEQBTN[b];
            const Rgb face = f.panelAt(p.x, p.y + 1.5);          // centre of the lit face
            const Rgb edge = f.panelAt(p.x, p.y - p.h / 2 + 1);  // top of the outline
            if (r.pressed[b]) {
                EXPECT_TRUE(near(face, PRESSED_FACE)) << "button " << b << " " << face;
                EXPECT_TRUE(near(edge, PRESSED_OUTLINE)) << "button " << b << " " << edge;
            } else {
                EXPECT_EQ(face, BACKGROUND) << "button " << b;
                EXPECT_EQ(edge, BACKGROUND) << "button " << b;
            }
        }
    }
}

TEST(EditorFrame, HoverRingsMarkTheItemUnderThePointer) {
    // Probes: a button's ring on the top edge of its 8-unit larger outline; a
    // knob's ring straight below the knob; the output knob's ring below its disc.
    struct Row {
        int hover, drag;
        double low;
        std::vector<int> ringed;  // item codes that must show a ring; all others must not
    };
    const Row rows[] = {
        {oeqgui::ITEM_BUTTON0 + 1, -1, 0, {oeqgui::ITEM_BUTTON0 + 1}},  // released button
        {oeqgui::ITEM_BUTTON0 + 0, -1, 1, {oeqgui::ITEM_BUTTON0 + 0}},  // pressed button
        {oeqgui::ITEM_EQ_ON, -1, 0, {oeqgui::ITEM_EQ_ON}},
        {3, -1, 0, {3}},
        {-1, 5, 0, {5}},  // the drag keeps its ring with the pointer elsewhere
        {2, 10, 0, {2, 10}},
        {oeqgui::ITEM_OUTPUT, -1, 0, {oeqgui::ITEM_OUTPUT}},
        {-1, oeqgui::ITEM_OUTPUT, 0, {oeqgui::ITEM_OUTPUT}},
        {-1, -1, 0, {}},
    };
    for (const Row& r : rows) {
        DrawFixture f;
        f.values[oeq::P_LOW_FREQ] = r.low;
        f.gui.hover = r.hover;
        f.gui.dragKnob = r.drag;
        f.paint();
        auto ringed = [&](int item) {
            for (int i : r.ringed)
                if (i == item) return true;
            return false;
        };
        for (int b = 0; b < BUTTON_COUNT; ++b) {
            const ButtonPlace& p = OEQBTN[b];
            const Rgb c = f.panelAt(p.x, p.y - p.h / 2 - 4);
            if (ringed(oeqgui::ITEM_BUTTON0 + b))
                EXPECT_TRUE(near(c, RING)) << "button " << b << " " << c;
            else
                EXPECT_EQ(c, BACKGROUND) << "button " << b;
        }
        for (int k = 0; k < KNOB_COUNT; ++k) {
            const Rgb c = f.panelAt(OEQKNOB[k].x, OEQKNOB[k].y + 1.1 * OEQKNOB[k].r);
            if (ringed(k))
                EXPECT_TRUE(near(c, RING)) << "knob " << k << " " << c;
            else
                EXPECT_EQ(c, BACKGROUND) << "knob " << k;
        }
        const Rgb out = f.stripAt(oeqgui::OUT_X, oeqgui::OUT_Y + 28);
        EXPECT_EQ(near(out, {255, 211, 77}), ringed(oeqgui::ITEM_OUTPUT)) << out;
    }
}

TEST(EditorFrame, PointersShowTheKnobPosition) {
    struct Row {
        int item;  // panel knob or the output knob
        double value;
        double degrees;
    };
    const Row rows[] = {
        {0, 0.0, 0},        {10, -5.0, -150}, {7, 5.0, 150},   {2, 0.0, -150}, {2, 10.0, 150},
        {3, 0.0, -150},     {9, 10.0, 150},   {5, 5.0, 0},     {oeqgui::ITEM_OUTPUT, -24, -150},
        {oeqgui::ITEM_OUTPUT, 24, 150},       {oeqgui::ITEM_OUTPUT, 0, 0},
    };
    for (const Row& r : rows) {
        DrawFixture f;
        const bool output = r.item == oeqgui::ITEM_OUTPUT;
        f.values[output ? oeq::P_OUTPUT : oeqgui::KPARAM[r.item]] = r.value;
        f.paint();
        if (output) {
            // Pointer from radius 6 to 19 on a dark disc of radius 22.
            auto probe = [&](double deg) {
                return f.stripAt(pointerX(oeqgui::OUT_X, deg, 12.5), pointerY(oeqgui::OUT_Y, deg, 12.5));
            };
            EXPECT_TRUE(near(probe(r.degrees), {242, 242, 238})) << r.value << " " << probe(r.degrees);
            EXPECT_EQ(probe(r.degrees + 90), (Rgb{12, 12, 12})) << r.value;
        } else {
            const KnobPlace& k = OEQKNOB[r.item];
            auto probe = [&](double deg) {
                return f.panelAt(pointerX(k.x, deg, 0.4 * k.r), pointerY(k.y, deg, 0.4 * k.r));
            };
            EXPECT_TRUE(near(probe(r.degrees), POINTER)) << "knob " << r.item << " " << probe(r.degrees);
            EXPECT_EQ(probe(r.degrees + 90), BACKGROUND) << "knob " << r.item;
        }
    }
}

TEST(EditorFrame, RangeSwitchShowsLeverAndLitLabel) {
    // Along the lever's axis x = 70: tip up (57), shaft (72), pivot (92), below (104), tip down (119).
    const double PROBE_Y[5] = {57, 72, 92, 104, 119};
    const double LABEL_BASELINE[3] = {66, 93, 120};
    struct Row {
        int range;
        bool metal[5];
    };
    const Row rows[] = {
        {0, {true, true, false, false, false}},
        {1, {false, false, true, false, false}},  // only the ball, pointing at the viewer
        {2, {false, false, true, true, true}},
    };
    for (const Row& r : rows) {
        DrawFixture f;
        f.values[oeq::P_RANGE] = r.range;
        f.paint();
        for (int i = 0; i < 5; ++i) {
            const Rgb c = f.stripAt(70, PROBE_Y[i]);
            const bool light = c.r > 100 && c.g > 100 && c.b > 100;
            const bool dark = c.r < 80 && c.g < 80 && c.b < 80;
            EXPECT_TRUE(r.metal[i] ? light : dark) << "range " << r.range << " y " << PROBE_Y[i] << " " << c;
        }
        for (int l = 0; l < 3; ++l) {
            int amber = 0;
            for (double y = LABEL_BASELINE[l] - 12; y < LABEL_BASELINE[l] + 3; y += 0.5)
                for (double x = 94; x < 170; x += 0.5) amber += f.stripAt(x, y) == AMBER;
            EXPECT_EQ(amber > 0, l == r.range) << "range " << r.range << " label " << l << " " << amber;
        }
    }
}

TEST(ResponseGraph, DecibelRangeFollowsTheCurves) {
    // Curves: the first half of the current curve at `a`, the second half at `b`; the
    // reference equals the current curve, so the solid line hides it.
    struct Row {
        bool curves;
        double a, b;
        double lo, hi;
        bool zeroLine;
    };
    const Row rows[] = {
        {false, 0, 0, -25, 15, true},  // nothing computed yet
        {true, 0, 0, -25, 15, true},   // flat
        {true, -32, 27, -35, 30, false},  // 10 dB grid from -35: no line at 0
        {true, 20, 20, -25, 25, true},
        {true, -40, -40, -45, 15, true},
    };
    const double GRID_COLUMN = 90;  // between the 20 and 30 Hz lines
    for (const Row& r : rows) {
        DrawFixture f;
        if (!r.curves) f.gui.curves = nullptr;
        for (int k = 0; k < 160; ++k) f.now[k] = f.flat[k] = k < 80 ? r.a : r.b;
        f.paint();
        auto y = [&](double db) { return 260 - (db - r.lo) * 224 / (r.hi - r.lo); };
        int highlighted = 0;
        for (double gy = 30; gy <= 266; gy += 0.5) highlighted += f.graphAt(GRID_COLUMN, gy) == ZERO_LINE;
        if (r.zeroLine && !r.curves) {
            EXPECT_EQ(f.graphAt(GRID_COLUMN, y(0)), ZERO_LINE);
        } else if (r.zeroLine) {
            // The curves pass over the zero line in this column; it shows beside them.
            if (r.a != 0) {
                EXPECT_EQ(f.graphAt(GRID_COLUMN, y(0)), ZERO_LINE) << r.a;
            }
        } else {
            EXPECT_EQ(highlighted, 0) << r.a << " " << r.b;
        }
        if (r.curves) {
            EXPECT_EQ(f.graphAt(58 + 1124 * 40.0 / 159, y(r.a)), CURVE) << r.a;
            EXPECT_EQ(f.graphAt(58 + 1124 * 120.0 / 159, y(r.b)), CURVE) << r.b;
        }
    }
}

TEST(ResponseGraph, CurveIsHeldInsideThePlot) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        double value;
        double y;  // graph units
    };
    const Row rows[] = {
        {6, 260 - 31 * 224 / 40.0}, {1e9, 36}, {-1e9, 260}, {inf, 36}, {-inf, 260}, {NAN, 36},
    };
    for (const Row& r : rows) {
        DrawFixture f;
        for (double& v : f.now) v = r.value;
        f.paint();
        const double x = 58 + 1124 * 100.0 / 159;
        EXPECT_EQ(f.graphAt(x, r.y), CURVE) << r.value;
        EXPECT_NE(f.graphAt(x, r.y - 5), CURVE) << r.value;
        EXPECT_NE(f.graphAt(x, r.y + 5), CURVE) << r.value;
        // Fully covered curve pixels may reach half the line width beyond the plot
        // edges; elsewhere only the legend's sample line (graph y 18) has the colour.
        const double g = f.gui.width / 1200.0;
        const double slack = 1.5 * g + 1;
        int stray = 0;
        for (int py = 0; py < f.gui.height; ++py) {
            const double gy = f.stripY(150);
            const bool plot = py >= gy + 36 * g - slack && py <= gy + 260 * g + slack;
            const bool legend = std::fabs(py - (gy + 18 * g)) <= slack;
            if (plot || legend) continue;
            for (int px = 0; px < f.gui.width; ++px) stray += pixel(f.frame, px, py) == CURVE;
        }
        EXPECT_EQ(stray, 0) << r.value;
    }
}

TEST(ResponseGraph, CurvesAreRecomputedOnlyWhenTheirKeyChanges) {
    struct Row {
        int id;
        double value;
        int calls;
    };
    const Row rows[] = {
        {oeq::P_OUTPUT, -6.5, 1}, {oeq::P_LOW_GAIN, 1.2341, 2}, {oeq::P_LOW_GAIN, 1.2344, 2},
        {oeq::P_LOW_GAIN, 1.25, 3}, {oeq::P_EQ_ON, 0, 4},         {oeq::P_OUTPUT, 12, 4},
    };
    DrawFixture f(1200);
    f.paint();
    EXPECT_EQ(f.curveCalls, 1);
    EXPECT_EQ(f.gui.curveKey, "0|0|0|5|5|0|5|5|0|5|5|0|0|1|1|");
    f.paint();
    EXPECT_EQ(f.curveCalls, 1);
    for (const Row& r : rows) {
        f.values[r.id] = r.value;
        f.paint();
        EXPECT_EQ(f.curveCalls, r.calls) << r.id << " = " << r.value;
    }
}

TEST(EditorFrame, ScaledPanelIsMadeOncePerWidth) {
    DrawFixture f(1400);
    f.paint();
    EXPECT_EQ(f.gui.panelScaled, nullptr);  // no picture, nothing to scale

    // A plain red picture: any red in the window must have come through the scaled copy.
    f.gui.panel = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2000, 240);
    cairo_t* pc = cairo_create(f.gui.panel);
    cairo_set_source_rgb(pc, 200 / 255.0, 30 / 255.0, 30 / 255.0);
    cairo_paint(pc);
    cairo_destroy(pc);

    static cairo_user_data_key_t tag;
    struct Row {
        int width, w, h;
        bool reused;
    };
    const Row rows[] = {{1400, 1400, 168, false}, {1400, 1400, 168, true}, {1000, 1000, 120, false}, {1000, 1000, 120, true}};
    for (const Row& r : rows) {
        f.gui.width = r.width;
        f.gui.height = r.width * 990 / 2000;
        f.paint();
        ASSERT_NE(f.gui.panelScaled, nullptr);
        EXPECT_EQ(cairo_surface_get_user_data(f.gui.panelScaled, &tag) != nullptr, r.reused) << r.width;
        EXPECT_EQ(cairo_image_surface_get_width(f.gui.panelScaled), r.w);
        EXPECT_EQ(cairo_image_surface_get_height(f.gui.panelScaled), r.h);
        EXPECT_EQ(f.gui.panelScaledAt, r.width / 2000.0);
        EXPECT_EQ(f.panelAt(40, 60), (Rgb{200, 30, 30})) << r.width;
        cairo_surface_set_user_data(f.gui.panelScaled, &tag, &f, nullptr);
    }
}

TEST(EditorFrame, FrameDependsOnWidthOnly) {
    DrawFixture f(1400);
    ASSERT_EQ(f.gui.height, 693);
    f.values[oeq::P_LOW_GAIN] = 3;
    f.now[10] = 8;
    f.paint(693, CAIRO_FORMAT_RGB24);
    cairo_surface_t* exact = cairo_surface_reference(f.frame);
    f.gui.height = 800;
    f.paint(800, CAIRO_FORMAT_ARGB32);
    int differing = 0, notBackground = 0;
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1400; ++x) {
            if (y < 693)
                differing += !(pixel(exact, x, y) == pixel(f.frame, x, y));
            else
                notBackground += !(pixel(f.frame, x, y) == BACKGROUND);
        }
    cairo_surface_destroy(exact);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(notBackground, 0);
}

TEST(EditorFrame, DrawToLeavesTheContextAsItFoundIt) {
    DrawFixture f(1400);
    f.gui.hover = 2;
    f.gui.tipShown = true;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1400, 693);
    cairo_t* cr = cairo_create(s);
    const double dash[2] = {3, 1};
    cairo_set_line_width(cr, 7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_dash(cr, dash, 2, 0.5);
    cairo_set_source_rgba(cr, 0.1, 0.2, 0.3, 0.4);
    cairo_set_font_size(cr, 33);
    cairo_move_to(cr, 3, 4);
    cairo_line_to(cr, 30, 40);

    f.gui.drawTo(cr);

    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    EXPECT_TRUE(m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == 0 && m.y0 == 0);
    double x, y;
    cairo_get_current_point(cr, &x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    EXPECT_TRUE(x0 == 3 && y0 == 4 && x1 == 30 && y1 == 40);
    EXPECT_EQ(cairo_get_line_width(cr), 7);
    EXPECT_EQ(cairo_get_line_cap(cr), CAIRO_LINE_CAP_SQUARE);
    EXPECT_EQ(cairo_get_line_join(cr), CAIRO_LINE_JOIN_BEVEL);
    double d[2], offset;
    ASSERT_EQ(cairo_get_dash_count(cr), 2);
    cairo_get_dash(cr, d, &offset);
    EXPECT_TRUE(d[0] == 3 && d[1] == 1 && offset == 0.5);
    double r, g, b, a;
    ASSERT_EQ(cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a), CAIRO_STATUS_SUCCESS);
    EXPECT_TRUE(r == 0.1 && g == 0.2 && b == 0.3 && a == 0.4);
    cairo_matrix_t fm;
    cairo_get_font_matrix(cr, &fm);
    EXPECT_EQ(fm.xx, 33);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

TEST(DescriptionLine, NamesTheDraggedOrHoveredItem) {
    struct Row {
        int drag, hover;
        double low, high, eqOn, output;
        const char* text;
    };
    const Row rows[] = {
        {-1, 0, 0, 0, 1, 0, "LOW GAIN  +0.0 dB  (knob +0.00, range +/-12 dB)"},
        {-1, 2, 0, 0, 1, 0, "MID 1 Q 0.89 (1.55 oct)  (left = broad, right = narrow)"},
        {51, 0, 0, 0, 1, -3.5, "OUTPUT -3.5 dB"},  // the drag wins over the hover
        {-1, 51, 0, 0, 1, 24, "OUTPUT +24.0 dB"},
        {-1, 40, 1, 0, 1, 0, "LOW 60 Hz: pressed (both pressed: 160 Hz, none: 40 Hz)"},
        {-1, 41, 1, 0, 1, 0, "LOW 100 Hz: released (both pressed: 160 Hz, none: 40 Hz)"},
        {-1, 41, 3, 0, 1, 0, "LOW 100 Hz: pressed (both pressed: 160 Hz, none: 40 Hz)"},
        {-1, 42, 0, 1, 1, 0, "HIGH 12 kHz: pressed (both pressed: 4 kHz, none: 20 kHz)"},
        {-1, 42, 0, 2, 1, 0, "HIGH 12 kHz: released (both pressed: 4 kHz, none: 20 kHz)"},
        {-1, 43, 0, 2, 1, 0, "HIGH 8 kHz: pressed (both pressed: 4 kHz, none: 20 kHz)"},
        {-1, 43, 0, 1, 1, 0, "HIGH 8 kHz: released (both pressed: 4 kHz, none: 20 kHz)"},
        {-1, 44, 0, 0, 1, 0, "EQ ON: pressed (click: EQ in / out, like the relay bypass)"},
        {-1, 44, 0, 0, 0, 0, "EQ ON: released (click: EQ in / out, like the relay bypass)"},
        {-1, -1, 0, 0, 1, 0, ""},
    };
    for (const Row& r : rows) {
        EditorFixture f;
        f.gui.dragKnob = r.drag;
        f.gui.hover = r.hover;
        f.values[oeq::P_LOW_FREQ] = r.low;
        f.values[oeq::P_HIGH_FREQ] = r.high;
        f.values[oeq::P_EQ_ON] = r.eqOn;
        f.values[oeq::P_OUTPUT] = r.output;
        char buf[400];
        std::memset(buf, 'x', sizeof buf);
        f.gui.describe(buf, sizeof buf);
        EXPECT_STREQ(buf, r.text);
    }
    // Never longer than one line of the control row.
    EditorFixture f;
    f.gui.hover = 2;
    char tiny[12];
    f.gui.describe(tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "MID 1 Q 0.8");
}

TEST(DescriptionLine, ShownOverTheControlRowOnlyWhenWanted) {
    struct Row {
        bool tipShown, tips;
        int hover;
        bool shown;
    };
    const Row rows[] = {
        {true, true, 0, true}, {true, true, 44, true}, {false, true, 0, false}, {true, false, 0, false}, {true, true, -1, false},
    };
    for (const Row& r : rows) {
        DrawFixture f;
        f.gui.tipShown = r.tipShown;
        f.gui.hover = r.hover;
        DrawFixture::setPrefs(true, r.tips);
        f.paint();
        // Inside the box, right of any text; the box is 92 % opaque over the row.
        const Rgb c = f.stripAt(1075, 100);
        EXPECT_TRUE(near(c, r.shown ? Rgb{13, 14, 16} : STRIP_BG, 1)) << c;
        const Rgb edge = f.stripAt(800, 94);
        EXPECT_EQ(near(edge, {62, 65, 72}, 1), r.shown) << edge;
    }
    DrawFixture::setPrefs(true, true);
}

// Two fronts -----------------------------------------------------------------

// The lower front draws the second set's values in the same places, and only those: each
// probe below differs between the fronts because the two sets differ.
TEST(TwoFronts, EachFrontShowsItsOwnSet) {
    DrawFixture f(2400, oeq::MS_EDITION);
    f.values[oeq::P_LOW_FREQ] = 3;  // both "60" and "100" pressed above
    f.values[16] = -5;              // S Low: Gain fully left below
    f.values[28] = 1;               // S High: Frequency, "12k" pressed below
    f.values[29] = 0;               // S EQ on: off below
    f.gui.hover = 103;              // MID 1 FREQ below
    f.paint();
    struct Probe {
        const char* what;
        double x, y;
        Rgb upper, lower;
    };
    const KnobPlace& low = OEQKNOB[0];
    const KnobPlace& freq = OEQKNOB[3];
    const Probe probes[] = {
        {"lamp", oeqgui::LED_X, oeqgui::LED_Y, {92, 255, 106}, {40, 70, 40}},
        {"60", OEQBTN[0].x, OEQBTN[0].y + 1.5, PRESSED_FACE, BACKGROUND},
        {"100", OEQBTN[1].x, OEQBTN[1].y + 1.5, PRESSED_FACE, BACKGROUND},
        {"12k", OEQBTN[2].x, OEQBTN[2].y + 1.5, BACKGROUND, PRESSED_FACE},
        {"LOW GAIN at 0", low.x, low.y - 0.4 * low.r, POINTER, BACKGROUND},
        {"LOW GAIN at -150", pointerX(low.x, -150, 0.4 * low.r), pointerY(low.y, -150, 0.4 * low.r), BACKGROUND, POINTER},
        {"hover ring", freq.x, freq.y + 1.1 * freq.r, BACKGROUND, RING},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(near(f.panelAt(p.x, p.y, 0), p.upper)) << p.what << " " << f.panelAt(p.x, p.y, 0);
        EXPECT_TRUE(near(f.panelAt(p.x, p.y, 1), p.lower)) << p.what << " " << f.panelAt(p.x, p.y, 1);
    }
}

TEST(TwoFronts, GraphDrawsBothSetsCurves) {
    const Rgb FIRST{77, 163, 255}, SECOND{250, 140, 70};
    DrawFixture f(2400, oeq::LR_EDITION);
    for (int k = 0; k < 160; ++k) {
        f.now[k] = k < 80 ? 6 : 0;
        f.second[k] = k < 80 ? -6 : 0;
    }
    f.paint();
    EXPECT_EQ(f.curveCalls, 1);
    EXPECT_EQ(f.secondCalls, 1);
    // -25 … +15 dB, as for one curve between -6 and +6.
    auto y = [](double db) { return 260 - (db + 25) * 224 / 40; };
    const double x = 58 + 1124 * 40.0 / 159;
    EXPECT_EQ(f.graphAt(x, y(6)), FIRST);
    EXPECT_EQ(f.graphAt(x, y(-6)), SECOND);
    // Where both agree the second, narrower, lies on the first and both show.
    const double x2 = 58 + 1124 * 120.0 / 159;
    EXPECT_EQ(f.graphAt(x2, y(0)), SECOND);
    EXPECT_EQ(f.graphAt(x2, y(0) - 1.25), FIRST);
    // Both have their entry in the legend.
    int legend[2] = {0, 0};
    for (double gx = 600; gx < 1182; gx += 0.5) {
        legend[0] += f.graphAt(gx, 18) == FIRST;
        legend[1] += f.graphAt(gx, 18) == SECOND;
    }
    EXPECT_GT(legend[0], 20);
    EXPECT_GT(legend[1], 20);

    // A second-set value recomputes both curves; Listen changes only what is heard.
    f.values[20] = 7;  // R Mid 1: Frequency
    f.paint();
    EXPECT_EQ(f.curveCalls, 2);
    EXPECT_EQ(f.secondCalls, 2);
    f.values[oeq::P_LISTEN] = 2;
    f.paint();
    EXPECT_EQ(f.curveCalls, 2);
    EXPECT_EQ(f.secondCalls, 2);
}

// With two fronts the band list of both sets fills the control row: the description goes
// over the graph's title and leaves the row as it was.
TEST(TwoFronts, DescriptionLeavesTheBandListInSight) {
    DrawFixture f(1200, oeq::MS_EDITION);
    f.paint();
    cairo_surface_t* plain = cairo_surface_reference(f.frame);
    f.gui.hover = 108;  // MID 3 Q below: the longest description
    f.gui.tipShown = true;
    f.paint();
    const int rowTop = int(f.stripY(30)), graphTop = int(f.stripY(150)), titleBottom = int(f.stripY(150 + 32));
    EXPECT_EQ(oeqtest::differingPixels(plain, f.frame, rowTop, graphTop), 0);
    EXPECT_GT(oeqtest::differingPixels(plain, f.frame, graphTop, titleBottom), 1000);
    cairo_surface_destroy(plain);
}

}  // namespace
