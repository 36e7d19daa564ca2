// oeq_panelgen [panel.jpg [plate.jpg]]: draws the rack front that the editor shows under its
// live parts and writes it as the baseline JPEG that assets/ embeds, with the stereo
// edition's texts; and beside it the plain plate under the texts that differ between
// editions, which the editor prints another edition's texts on.
//
// Everything that moves (pointers, pressed buttons, the lit lamp, hover rings) is drawn
// by the editor over this picture, so the picture carries only what never changes and
// takes every position from the same layout tables the editor reads. The texture comes
// from a fixed-seed generator, so running the tool twice gives the same bytes.
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "core/editions.h"
#include "core/params.h"
#include "gui/draw.h"
#include "gui/front_print.h"
#include "gui/layout.h"

namespace {

constexpr int W = static_cast<int>(PANEL_W);
constexpr int H = static_cast<int>(PANEL_H);
constexpr double PI = 3.14159265358979323846;
constexpr int JPEG_QUALITY = 92;  // above 90 the encoder keeps full-resolution colour

struct Rgb {
    double r, g, b;
};
constexpr Rgb rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
Rgb scaled(Rgb c, double k) { return {std::fmin(c.r * k, 1.0), std::fmin(c.g * k, 1.0), std::fmin(c.b * k, 1.0)}; }
Rgb mixed(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

const Rgb PLATE = rgb(42, 49, 59);
const Rgb RIM = rgb(27, 31, 38);
const Rgb INK = rgb(228, 231, 235);     // silk-screened headings and labels
const Rgb LEGEND = rgb(204, 209, 216);  // scale legends, slightly softer than the labels
const Rgb NOTE = {oeqgui::NOTE_INK.r, oeqgui::NOTE_INK.g, oeqgui::NOTE_INK.b};
const Rgb DOT = rgb(244, 245, 247);

// Cap colours by band. They stay light and saturated so the dark live pointer reads.
const Rgb CAP[5] = {
    rgb(238, 132, 46),   // LOW
    rgb(86, 192, 104),   // MID 1
    rgb(88, 156, 236),   // MID 2
    rgb(178, 124, 222),  // MID 3
    rgb(240, 204, 62),   // HIGH
};

struct Heading {
    const char* text;
    double x0, x1;
};
const Heading BAND_HEADING[5] = {
    {"LOW", 160, 372}, {"MID 1", 388, 724}, {"MID 2", 748, 1084}, {"MID 3", 1108, 1444}, {"HIGH", 1468, 1680},
};
const double SEPARATOR_X[5] = {382, 738, 1098, 1458, 1694};
constexpr double RULE_Y = 40, SEPARATOR_Y0 = 20, SEPARATOR_Y1 = 220;
constexpr double HEADING_BASELINE = 33, COLUMN_BASELINE = 65;

// Legends of the mid frequency knobs at the seven scale dots, position 0 to 10: the
// rounded frequencies of each band's control law at its knots.
const char* const FREQ_LEGEND[3][7] = {
    {"20", "30", "50", "120", "240", "600", "2k"},
    {".06", ".1", ".15", ".4", ".7", "2", "7"},
    {".25", ".4", ".6", "1.5", "3", "7.5", "25"},
};
const char* const BUTTON_LABEL[4] = {"60", "100", "12k", "8k"};
const char* const MINUS = "\xe2\x88\x92";  // U+2212, a proper minus sign rather than a hyphen

constexpr double SKIRT_R = 30, CAP_R = 21, DOT_R = 37, DOT_SIZE = 2.0;
constexpr double LEGEND_GAP = 42;  // nearest ink of a legend from the knob centre
constexpr double LAMP_LENS_R = 14, LAMP_BEZEL_R = 18.5;

// xorshift64*: tiny, fast and the same on every platform, unlike the standard
// distributions whose output is left to the library.
struct Rng {
    uint64_t s;
    double uniform() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return static_cast<double>((s * 2685821657736338717ull) >> 11) * (1.0 / 9007199254740992.0);
    }
    double gauss() {  // Irwin-Hall approximation: plenty for texture
        double a = 0;
        for (int i = 0; i < 6; ++i) a += uniform();
        return (a - 3.0) * std::sqrt(2.0);
    }
};

void setColour(cairo_t* cr, Rgb c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void addStop(cairo_pattern_t* p, double at, Rgb c, double a = 1.0) {
    cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, a);
}

// Point at `deg` degrees clockwise from twelve o'clock, radius rad around (cx, cy).
void polar(double cx, double cy, double deg, double rad, double& x, double& y) {
    const double a = deg * PI / 180.0;
    x = cx + rad * std::sin(a);
    y = cy - rad * std::cos(a);
}

using vmw::rrect;

void font(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

using Align = vmw::Align;
using vmw::CENTRE;

void print(cairo_t* cr, const char* s, double x, double y, double size, bool bold, Align align, Rgb c) {
    oeqgui::screenPrint(cr, s, x, y, size, bold, align, {c.r, c.g, c.b});
}

// A legend beside the scale dot at angle deg. Its box is the ink width by the height of
// a digit, so neighbouring legends share baselines and "−" lines up with "+"; the box is
// pushed out along the dot's direction until its nearest edge is LEGEND_GAP from the
// centre, so short and long legends keep the same clearance from the dots.
void legend(cairo_t* cr, const KnobPlace& k, double deg, const char* s, double size) {
    font(cr, size, false);
    cairo_text_extents_t e, digit;
    cairo_text_extents(cr, s, &e);
    cairo_text_extents(cr, "0", &digit);
    const double h = -digit.y_bearing;
    const double a = deg * PI / 180.0;
    const double dx = std::sin(a), dy = -std::cos(a);
    const double reach = LEGEND_GAP + std::fabs(dx) * e.width / 2 + std::fabs(dy) * h / 2;
    print(cr, s, k.x + dx * reach, k.y + dy * reach + h / 2, size, false, CENTRE, LEGEND);
}

// ---------------------------------------------------------------------------- plate

// Brushed aluminium, anodised dark: each row carries its own long, soft streaks, made by
// smoothing white noise along x in both directions, plus a little grain and a faint
// top-to-bottom fall of light.
void brushedPlate(cairo_surface_t* surface) {
    Rng rng{0x0E0B2A5D1F3C7791ull};
    std::vector<double> row(W), tmp(W);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    double rowTone = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) tmp[x] = rng.gauss();
        const double k = 0.035;
        double acc = 0;
        for (int x = 0; x < W; ++x) row[x] = acc = acc + k * (tmp[x] - acc);
        acc = 0;
        for (int x = W - 1; x >= 0; --x) row[x] = acc = acc + k * (row[x] - acc);
        // Neighbouring rows are slightly correlated: real brushing leaves bands a few
        // rows wide, not a perfect per-row barcode.
        rowTone = 0.6 * rowTone + 0.4 * rng.gauss();
        const double light = 2.5 - 5.0 * y / (H - 1);
        for (int x = 0; x < W; ++x) {
            const double v = light + 1.1 * rowTone + 9.0 * row[x] + 0.7 * rng.gauss();
            const double c[3] = {42 + v, 49 + v * 1.05, 59 + v * 1.1};
            unsigned char* p = data + y * stride + 4 * x;
            for (int i = 0; i < 3; ++i) {
                const double q = std::fmax(0.0, std::fmin(255.0, std::round(c[i])));
                p[2 - i] = static_cast<unsigned char>(q);
            }
            p[3] = 255;
        }
    }
    cairo_surface_mark_dirty(surface);
}

// A darker border about five units wide, bevelled: a bright inner edge along the top
// and left, a shadowed one along the bottom and right.
void rim(cairo_t* cr) {
    constexpr double B = 5;
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_rectangle(cr, B, B, W - 2 * B, H - 2 * B);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColour(cr, RIM, 0.88);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);

    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, W - 1, H - 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_stroke(cr);
    // outer bevel: light from above
    cairo_move_to(cr, 1, 1.5);
    cairo_line_to(cr, W - 1, 1.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.07);
    cairo_stroke(cr);
    // inner step into the plate
    cairo_move_to(cr, B - 0.5, H - B + 0.5);
    cairo_line_to(cr, B - 0.5, B - 0.5);
    cairo_line_to(cr, W - B + 0.5, B - 0.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_stroke(cr);
    cairo_move_to(cr, B + 0.5, H - B - 0.5);
    cairo_line_to(cr, W - B - 0.5, H - B - 0.5);
    cairo_line_to(cr, W - B - 0.5, B + 0.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
    cairo_stroke(cr);
    cairo_move_to(cr, B + 0.5, H - B - 1);
    cairo_line_to(cr, B + 0.5, B + 0.5);
    cairo_line_to(cr, W - B - 1, B + 0.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
    cairo_stroke(cr);
}

void screw(cairo_t* cr, double x, double y) {
    constexpr double R = 7;
    // countersink and cast shadow
    cairo_pattern_t* sh = cairo_pattern_create_radial(x + 0.6, y + 1.4, R - 1, x + 0.6, y + 1.4, R + 3.5);
    cairo_pattern_add_color_stop_rgba(sh, 0, 0, 0, 0, 0.6);
    cairo_pattern_add_color_stop_rgba(sh, 1, 0, 0, 0, 0);
    cairo_set_source(cr, sh);
    cairo_arc(cr, x + 0.6, y + 1.4, R + 3.5, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(sh);

    // domed head
    cairo_pattern_t* head = cairo_pattern_create_radial(x - 2.5, y - 3, 0.5, x, y, R);
    addStop(head, 0, rgb(236, 238, 241));
    addStop(head, 0.45, rgb(172, 176, 183));
    addStop(head, 1, rgb(96, 100, 108));
    cairo_set_source(cr, head);
    cairo_arc(cr, x, y, R, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(head);
    cairo_set_line_width(cr, 0.8);
    cairo_arc(cr, x, y, R - 0.4, 0, 2 * PI);
    cairo_set_source_rgba(cr, 0.1, 0.11, 0.13, 0.8);
    cairo_stroke(cr);

    // horizontal slot: dark cut with a lit lower lip
    rrect(cr, x - R + 1.6, y - 1.3, 2 * R - 3.2, 2.6, 0.9);
    setColour(cr, rgb(38, 40, 45));
    cairo_fill(cr);
    cairo_move_to(cr, x - R + 2.4, y + 1.6);
    cairo_line_to(cr, x + R - 2.4, y + 1.6);
    cairo_set_line_width(cr, 0.7);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_stroke(cr);
}

// A thin engraved line: one light pixel row (or column) with its shadow beside it.
void groove(cairo_t* cr, double x0, double y0, double x1, double y1, double lightAlpha) {
    const double ox = x0 == x1 ? 1 : 0, oy = 1 - ox;
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, x0 + 0.5 + ox, y0 + 0.5 + oy);
    cairo_line_to(cr, x1 + 0.5 + ox, y1 + 0.5 + oy);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.42);
    cairo_stroke(cr);
    cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
    cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_set_source_rgba(cr, 0.86, 0.89, 0.93, lightAlpha);
    cairo_stroke(cr);
}

// ---------------------------------------------------------------------------- knobs

// What a knob is follows from the parameter it drives.
bool isGain(int paramId) { return oeq::isGainParam(paramId); }
bool isFreq(int paramId) { return oeq::isMidFreqParam(paramId); }
int bandOf(int paramId) { return paramId == 0 ? 0 : paramId == 11 ? 4 : (paramId - 2) / 3 + 1; }

void knobShadow(cairo_t* cr, const KnobPlace& k) {
    cairo_pattern_t* p = cairo_pattern_create_radial(k.x + 0.5, k.y + 3.5, SKIRT_R - 6, k.x + 0.5, k.y + 3.5, SKIRT_R + 6);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.7);
    cairo_pattern_add_color_stop_rgba(p, 0.55, 0, 0, 0, 0.28);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, k.x + 0.5, k.y + 3.5, SKIRT_R + 6, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void knobSkirt(cairo_t* cr, const KnobPlace& k) {
    // body: black anodised, a little lighter where it faces the light
    cairo_pattern_t* body = cairo_pattern_create_linear(0, k.y - SKIRT_R, 0, k.y + SKIRT_R);
    addStop(body, 0, rgb(58, 61, 68));
    addStop(body, 0.5, rgb(33, 35, 40));
    addStop(body, 1, rgb(19, 20, 23));
    cairo_set_source(cr, body);
    cairo_arc(cr, k.x, k.y, SKIRT_R, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // knurling: fine radial ridges whose lit flank brightens towards the top
    constexpr int RIDGES = 72;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (int i = 0; i < RIDGES; ++i) {
        const double a = 2 * PI * i / RIDGES;
        const double lit = 0.5 + 0.5 * std::cos(a);  // a = 0 at twelve o'clock
        double x0, y0, x1, y1;
        polar(k.x, k.y, a * 180 / PI, CAP_R + 1.8, x0, y0);
        polar(k.x, k.y, a * 180 / PI, SKIRT_R - 0.8, x1, y1);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_set_line_width(cr, 0.9);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.05 + 0.16 * lit * lit);
        cairo_stroke(cr);
        const double b = a + PI / RIDGES;
        polar(k.x, k.y, b * 180 / PI, CAP_R + 1.8, x0, y0);
        polar(k.x, k.y, b * 180 / PI, SKIRT_R - 0.8, x1, y1);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_set_line_width(cr, 1.1);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
        cairo_stroke(cr);
    }

    // outer edge
    cairo_set_line_width(cr, 1.0);
    cairo_arc(cr, k.x, k.y, SKIRT_R - 0.5, 0, 2 * PI);
    cairo_set_source_rgba(cr, 0.02, 0.02, 0.03, 0.9);
    cairo_stroke(cr);

    // the light catching the chamfer along the upper rim, fading out towards the sides
    constexpr int SEGMENTS = 48;
    cairo_set_line_width(cr, 1.7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < SEGMENTS; ++i) {
        const double t0 = static_cast<double>(i) / SEGMENTS, t1 = static_cast<double>(i + 1) / SEGMENTS;
        const double a0 = -PI + 0.12 + t0 * (PI - 0.24), a1 = -PI + 0.12 + t1 * (PI - 0.24);
        const double w = std::pow(std::sin(PI * (t0 + t1) / 2), 1.6);
        cairo_arc(cr, k.x, k.y, SKIRT_R - 1.6, a0, a1);
        cairo_set_source_rgba(cr, 0.92, 0.94, 0.97, 0.62 * w);
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);

    // the cap sits in a shallow step of the skirt
    cairo_set_line_width(cr, 2.0);
    cairo_arc(cr, k.x, k.y + 0.6, CAP_R + 0.9, 0, 2 * PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_stroke(cr);
}

void knobCap(cairo_t* cr, const KnobPlace& k, Rgb c) {
    // satin finish: lit from above, with a soft broad sheen rather than a hard highlight,
    // so the live pointer stays the most contrasting thing on the cap
    cairo_pattern_t* base = cairo_pattern_create_linear(0, k.y - CAP_R, 0, k.y + CAP_R);
    addStop(base, 0, mixed(c, rgb(255, 255, 255), 0.22));
    addStop(base, 0.5, c);
    addStop(base, 1, scaled(c, 0.70));
    cairo_set_source(cr, base);
    cairo_arc(cr, k.x, k.y, CAP_R, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(base);

    cairo_pattern_t* sheen = cairo_pattern_create_radial(k.x - 6, k.y - 9, 1, k.x - 6, k.y - 9, 15);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.28);
    cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0);
    cairo_set_source(cr, sheen);
    cairo_arc(cr, k.x, k.y, CAP_R, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);

    // fine concentric machining marks
    cairo_set_line_width(cr, 0.5);
    for (double rr = 3; rr < CAP_R - 1.5; rr += 1.5) {
        cairo_arc(cr, k.x, k.y, rr, 0, 2 * PI);
        cairo_set_source_rgba(cr, 1, 1, 1, (static_cast<int>(rr * 2) % 3 == 0) ? 0.05 : 0.025);
        cairo_stroke(cr);
    }

    // edge: darker outline, lit top lip
    cairo_set_line_width(cr, 1.0);
    cairo_arc(cr, k.x, k.y, CAP_R - 0.5, 0, 2 * PI);
    setColour(cr, scaled(c, 0.45), 0.9);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.1);
    cairo_arc(cr, k.x, k.y, CAP_R - 1.6, -PI + 0.5, -0.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_stroke(cr);
}

void scaleDots(cairo_t* cr, const KnobPlace& k) {
    for (int i = 0; i < 7; ++i) {
        double x, y;
        polar(k.x, k.y, -150 + 50 * i, DOT_R, x, y);
        cairo_arc(cr, x + 0.3, y + 0.6, DOT_SIZE, 0, 2 * PI);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
        cairo_fill(cr);
        cairo_arc(cr, x, y, DOT_SIZE, 0, 2 * PI);
        setColour(cr, DOT);
        cairo_fill(cr);
    }
}

void knobTexts(cairo_t* cr, int knob) {
    const KnobPlace& k = OEQKNOB[knob];
    const int id = oeqgui::KPARAM[knob];
    if (isGain(id)) {
        print(cr, "GAIN", k.x, COLUMN_BASELINE, 12.5, true, CENTRE, INK);
        legend(cr, k, 0, "0", 11);
        legend(cr, k, -150, MINUS, 14);
        legend(cr, k, 150, "+", 14);
    } else if (isFreq(id)) {
        const int mid = (id - 4) / 3;
        print(cr, mid == 0 ? "FREQ" : "FREQ kHz", k.x, COLUMN_BASELINE, 12.5, true, CENTRE, INK);
        for (int i = 0; i < 7; ++i) legend(cr, k, -150 + 50 * i, FREQ_LEGEND[mid][i], 10.5);
    } else {
        print(cr, "Q", k.x, COLUMN_BASELINE, 12.5, true, CENTRE, INK);
        legend(cr, k, -150, "5 oct", 10.5);
        legend(cr, k, 150, "1/3", 10.5);
    }
}

void knob(cairo_t* cr, int index) {
    const KnobPlace& k = OEQKNOB[index];
    knobShadow(cr, k);
    knobSkirt(cr, k);
    knobCap(cr, k, CAP[bandOf(oeqgui::KPARAM[index])]);
    scaleDots(cr, k);
    knobTexts(cr, index);
}

// ---------------------------------------------------------------------------- buttons

// A released push button sitting in a dark well. The face stays inside the rounded
// rectangle that the editor fills for the pressed look, and the well inside the hover
// ring, so both live states cover the artwork cleanly.
void button(cairo_t* cr, const ButtonPlace& b) {
    const double x0 = b.x - b.w / 2, y0 = b.y - b.h / 2;

    rrect(cr, x0 - 3, y0 - 3, b.w + 6, b.h + 6, 6);
    cairo_pattern_t* well = cairo_pattern_create_linear(0, y0 - 3, 0, y0 + b.h + 3);
    addStop(well, 0, rgb(12, 13, 16));
    addStop(well, 1, rgb(30, 33, 39));
    cairo_set_source(cr, well);
    cairo_fill(cr);
    cairo_pattern_destroy(well);
    // the plate's edge around the well catches the light along its lower side
    rrect(cr, x0 - 3.5, y0 - 3.5, b.w + 7, b.h + 7, 6.5);
    cairo_pattern_t* lip = cairo_pattern_create_linear(0, y0 - 3.5, 0, y0 + b.h + 3.5);
    cairo_pattern_add_color_stop_rgba(lip, 0, 0, 0, 0, 0.35);
    cairo_pattern_add_color_stop_rgba(lip, 0.5, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(lip, 1, 1, 1, 1, 0.14);
    cairo_set_source(cr, lip);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_pattern_destroy(lip);

    // soft shadow of the cap falling into the well
    for (int i = 3; i >= 1; --i) {
        rrect(cr, x0 - 0.5, y0 + 0.5 * i, b.w + 1, b.h + 0.6 * i, 4.5);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
        cairo_fill(cr);
    }

    rrect(cr, x0, y0, b.w, b.h, 4);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, y0, 0, y0 + b.h);
    addStop(face, 0, rgb(228, 231, 235));
    addStop(face, 0.12, rgb(214, 217, 222));
    addStop(face, 0.85, rgb(188, 192, 199));
    addStop(face, 1, rgb(150, 154, 162));
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);

    // slightly dished face: a gentle darkening towards the sides
    rrect(cr, x0, y0, b.w, b.h, 4);
    cairo_pattern_t* dish = cairo_pattern_create_linear(x0, 0, x0 + b.w, 0);
    cairo_pattern_add_color_stop_rgba(dish, 0, 0, 0, 0, 0.10);
    cairo_pattern_add_color_stop_rgba(dish, 0.2, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(dish, 0.8, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(dish, 1, 0, 0, 0, 0.12);
    cairo_set_source(cr, dish);
    cairo_fill(cr);
    cairo_pattern_destroy(dish);

    cairo_set_line_width(cr, 1);
    rrect(cr, x0 + 0.5, y0 + 0.5, b.w - 1, b.h - 1, 3.5);
    cairo_set_source_rgba(cr, 0.25, 0.27, 0.30, 0.9);
    cairo_stroke(cr);
    cairo_move_to(cr, x0 + 4, y0 + 1.6);
    cairo_line_to(cr, x0 + b.w - 4, y0 + 1.6);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_stroke(cr);
}

void frequencyButtons(cairo_t* cr) {
    for (int i = 0; i < 4; ++i) {
        const ButtonPlace& b = OEQBTN[i];
        button(cr, b);
        print(cr, BUTTON_LABEL[i], b.x, b.y - b.h / 2 - 11, 12.5, true, CENTRE, INK);
    }
    // the two pairs: the LOW pair is buttons 0 and 1, the HIGH pair 2 and 3
    struct Note {
        int a, b;
        const char *none, *both;
    };
    const Note notes[2] = {{0, 1, "none = 40 Hz", "both = 160 Hz"}, {2, 3, "none = 20 kHz shelf", "both = 4 kHz"}};
    for (const Note& n : notes) {
        const double x = (OEQBTN[n.a].x + OEQBTN[n.b].x) / 2;
        const double below = OEQBTN[n.a].y + OEQBTN[n.a].h / 2;
        print(cr, n.none, x, below + 20, 10.5, false, CENTRE, NOTE);
        print(cr, n.both, x, below + 34, 10.5, false, CENTRE, NOTE);
    }
}

// ---------------------------------------------------------------------------- EQ ON

void lamp(cairo_t* cr, double x, double y) {
    // bezel: a turned metal ring, bright on the upper left
    cairo_pattern_t* sh = cairo_pattern_create_radial(x + 0.5, y + 2, LAMP_BEZEL_R - 2, x + 0.5, y + 2, LAMP_BEZEL_R + 4);
    cairo_pattern_add_color_stop_rgba(sh, 0, 0, 0, 0, 0.6);
    cairo_pattern_add_color_stop_rgba(sh, 1, 0, 0, 0, 0);
    cairo_set_source(cr, sh);
    cairo_arc(cr, x + 0.5, y + 2, LAMP_BEZEL_R + 4, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(sh);

    cairo_pattern_t* ring = cairo_pattern_create_linear(x - LAMP_BEZEL_R, y - LAMP_BEZEL_R, x + LAMP_BEZEL_R, y + LAMP_BEZEL_R);
    addStop(ring, 0, rgb(226, 229, 234));
    addStop(ring, 0.5, rgb(132, 137, 146));
    addStop(ring, 1, rgb(58, 61, 68));
    cairo_set_source(cr, ring);
    cairo_arc(cr, x, y, LAMP_BEZEL_R, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(ring);
    // the inner chamfer faces the other way
    cairo_pattern_t* inner = cairo_pattern_create_linear(x - LAMP_LENS_R, y - LAMP_LENS_R, x + LAMP_LENS_R, y + LAMP_LENS_R);
    addStop(inner, 0, rgb(40, 42, 47));
    addStop(inner, 1, rgb(200, 204, 210));
    cairo_set_source(cr, inner);
    cairo_arc(cr, x, y, LAMP_LENS_R + 1.6, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(inner);
    cairo_set_line_width(cr, 0.8);
    cairo_arc(cr, x, y, LAMP_BEZEL_R - 0.4, 0, 2 * PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
    cairo_stroke(cr);

    // unlit lens: deep green glass, darker towards its rim, with a window reflection
    cairo_pattern_t* lens = cairo_pattern_create_radial(x, y, 1, x, y, LAMP_LENS_R);
    addStop(lens, 0, rgb(40, 74, 44));
    addStop(lens, 0.55, rgb(26, 54, 31));
    addStop(lens, 1, rgb(9, 22, 12));
    cairo_set_source(cr, lens);
    cairo_arc(cr, x, y, LAMP_LENS_R, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(lens);

    cairo_save(cr);
    cairo_translate(cr, x - 5, y - 6.5);
    cairo_scale(cr, 1.0, 0.6);
    cairo_pattern_t* glint = cairo_pattern_create_radial(0, 0, 0.5, 0, 0, 6);
    cairo_pattern_add_color_stop_rgba(glint, 0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(glint, 1, 1, 1, 1, 0);
    cairo_set_source(cr, glint);
    cairo_arc(cr, 0, 0, 6, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glint);
    cairo_restore(cr);
    cairo_set_line_width(cr, 0.9);
    cairo_arc(cr, x, y, LAMP_LENS_R - 2.5, 0.25 * PI, 0.75 * PI);
    cairo_set_source_rgba(cr, 0.6, 0.9, 0.6, 0.18);
    cairo_stroke(cr);
}

void eqOnBlock(cairo_t* cr) {
    print(cr, "EQ ON", oeqgui::LED_X, COLUMN_BASELINE, 12.5, true, CENTRE, INK);
    lamp(cr, oeqgui::LED_X, oeqgui::LED_Y);
    button(cr, OEQBTN[4]);
}

// ---------------------------------------------------------------------------- text blocks

// The title block without its first line of small print, the edition's summary: the
// plate picture keeps that place plain.
void titleBlock(cairo_t* cr) {
    using oeqgui::TITLE_X;
    using oeqgui::TITLE_WIDTH;
    const double big = oeqgui::fittedSize(cr, "OSTREL EQ", 24, true, TITLE_WIDTH);
    print(cr, "OSTREL EQ", TITLE_X, 95, big, true, CENTRE, INK);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, TITLE_X - TITLE_WIDTH / 2, 105.5);
    cairo_line_to(cr, TITLE_X + TITLE_WIDTH / 2, 105.5);
    cairo_set_source_rgba(cr, 0.86, 0.89, 0.93, 0.35);
    cairo_stroke(cr);
    const double small = oeqgui::titleNoteSize(cr, oeq::STEREO_EDITION.summary);
    for (int i = 0; i < 3; ++i)
        print(cr, oeqgui::TITLE_NOTES[i], TITLE_X, oeqgui::TITLE_NOTE_BASELINE[i + 1], small, false, CENTRE, NOTE);
}

void bandHeadings(cairo_t* cr) {
    for (const Heading& h : BAND_HEADING) {
        print(cr, h.text, (h.x0 + h.x1) / 2, HEADING_BASELINE, 15, true, CENTRE, INK);
        groove(cr, h.x0, RULE_Y, h.x1, RULE_Y, 0.55);
    }
    for (double x : SEPARATOR_X) groove(cr, x, SEPARATOR_Y0, x, SEPARATOR_Y1, 0.16);
}

// A gentle pool of light across the middle of the plate and darker ends, so the front
// does not look like a flat fill.
void vignette(cairo_t* cr) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, W, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.10);
    cairo_pattern_add_color_stop_rgba(p, 0.12, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.88, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.10);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

bool writeJpeg(cairo_surface_t* surface, const char* path) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    std::vector<unsigned char> rgbBytes(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = data + y * stride + 4 * x;  // B, G, R, unused
            unsigned char* q = &rgbBytes[(static_cast<size_t>(y) * w + x) * 3];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    return stbi_write_jpg(path, w, h, 3, rgbBytes.data(), JPEG_QUALITY) != 0;
}

// The plain plate under the texts that differ between editions, each patch copied from the
// picture before those texts are printed on it.
cairo_surface_t* platePatches(cairo_surface_t* picture) {
    cairo_surface_t* plate = cairo_image_surface_create(CAIRO_FORMAT_RGB24, oeqgui::PLATE_W, oeqgui::PLATE_H);
    cairo_t* cr = cairo_create(plate);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    for (int i = 0; i < oeqgui::PATCH_COUNT; ++i) {
        const oeqgui::Patch& p = oeqgui::PATCHES[i];
        const int x = oeqgui::plateX(i);
        cairo_set_source_surface(cr, picture, x - p.x, -p.y);
        cairo_rectangle(cr, x, 0, p.w, p.h);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return plate;
}

}  // namespace

// oeq_panelgen [panel.jpg [plate.jpg]]
int main(int argc, char** argv) {
    const char* out = argc > 1 ? argv[1] : "assets/panel.jpg";
    const char* plateOut = argc > 2 ? argv[2] : "assets/panel_plate.jpg";
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "oeq_panelgen: cannot create the image surface\n");
        return 1;
    }
    brushedPlate(surface);

    cairo_t* cr = cairo_create(surface);
    oeqgui::setPrintOptions(cr);

    vignette(cr);
    rim(cr);
    screw(cr, 18, 22);
    screw(cr, 18, 218);
    screw(cr, W - 18, 22);
    screw(cr, W - 18, 218);

    titleBlock(cr);
    bandHeadings(cr);
    for (int i = 0; i < KNOB_COUNT; ++i) knob(cr, i);
    frequencyButtons(cr);
    eqOnBlock(cr);

    cairo_surface_flush(surface);
    cairo_surface_t* plate = platePatches(surface);
    // The stereo edition's texts: the ones every other edition prints its own over.
    const oeq::Edition& stereo = oeq::STEREO_EDITION;
    oeqgui::printSummary(cr, stereo.summary);
    oeqgui::printSetNote(cr, stereo.setLabel[0], stereo.setNote[0]);

    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS && cairo_surface_status(plate) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    bool written = ok && writeJpeg(surface, out);
    if (!written) std::fprintf(stderr, "oeq_panelgen: cannot write %s\n", out);
    if (written && !writeJpeg(plate, plateOut)) {
        std::fprintf(stderr, "oeq_panelgen: cannot write %s\n", plateOut);
        written = false;
    }
    cairo_surface_destroy(plate);
    cairo_surface_destroy(surface);
    return written ? 0 : 1;
}
