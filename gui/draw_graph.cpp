// The read-outs below the panel: the band list and the frequency response graph.
#include <cairo.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/numtext.h"
#include "core/params.h"
#include "dsp/controls.h"
#include "gui/draw.h"
#include "gui/gui.h"
#include "gui/paint.h"

namespace oeqgui {

namespace {

// Plot area in the graph's own space (the strip moved up by 150).
constexpr double PLOT_X0 = 58, PLOT_X1 = 1182, PLOT_Y0 = 36, PLOT_Y1 = 260;
constexpr double GRAPH_TOP = 150;
constexpr int CURVE_POINTS = 160;
// No panel setting comes near this; the limit only keeps a broken curve (huge or
// infinite values) from asking for millions of grid lines.
constexpr double DB_LIMIT = 150;

double freqX(double f) { return PLOT_X0 + (PLOT_X1 - PLOT_X0) * std::log(f / 20.0) / std::log(1000.0); }

struct DbAxis {
    double lo, hi, span, step;
    double y(double db) const { return PLOT_Y1 - (db - lo) * (PLOT_Y1 - PLOT_Y0) / span; }
};

// Never narrower than −25 … +15 dB, at least 3 dB of air beyond the curves, on a
// 5 dB raster so that 0 dB can fall on a grid line.
DbAxis dbAxis(const Gui& gui) {
    double lo = -25, hi = 15;
    if (!gui.curveNow.empty()) {
        double mn = 1e9, mx = -1e9;
        for (const std::vector<double>* c : {&gui.curveNow, &gui.curveFlat, &gui.curveSecond})
            for (double v : *c) {
                if (v < mn) mn = v;  // NaN compares false and is left out
                if (v > mx) mx = v;
            }
        lo = std::fmax(std::fmin(5 * std::floor((mn - 3) / 5), -25.0), -DB_LIMIT);
        hi = std::fmin(std::fmax(5 * std::ceil((mx + 3) / 5), 15.0), DB_LIMIT);
    }
    const double span = hi - lo;
    return {lo, hi, span, span > 60 ? 10.0 : 5.0};
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// Values beyond the axis, infinite or not a number stay on the plot's edge.
void curvePath(cairo_t* cr, const std::vector<double>& c, const DbAxis& ax) {
    cairo_new_path(cr);
    const int n = c.size() < CURVE_POINTS ? static_cast<int>(c.size()) : CURVE_POINTS;
    for (int k = 0; k < n; ++k) {
        double y = ax.y(c[k]);
        if (std::isnan(y)) y = PLOT_Y0;
        y = std::fmin(std::fmax(y, PLOT_Y0), PLOT_Y1);
        const double x = PLOT_X0 + (PLOT_X1 - PLOT_X0) * k / (CURVE_POINTS - 1);
        if (k == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
}

const double DASH[2] = {8, 6};

// The spectrum's own scale: 0 dB at the top of the plot, -90 dB at the bottom.
constexpr double SPECTRUM_SPAN_DB = 90;
double spectrumY(double db) { return PLOT_Y0 - db * (PLOT_Y1 - PLOT_Y0) / SPECTRUM_SPAN_DB; }

// The spectrum's colours: the output as a translucent green area under a brighter edge,
// the input as a faint warm line.
void outFill(cairo_t* cr) { rgb(cr, 86, 196, 150, 0.24); }
void outEdge(cairo_t* cr) { rgb(cr, 104, 214, 168, 0.75); }
void inLine(cairo_t* cr) { rgb(cr, 232, 184, 112, 0.6); }
void scaleText(cairo_t* cr) { rgb(cr, 96, 150, 128); }

void spectrumPath(cairo_t* cr, const std::vector<float>& levels) {
    cairo_new_path(cr);
    const int n = static_cast<int>(levels.size());
    for (int i = 0; i < n; ++i) {
        const double x = PLOT_X0 + (PLOT_X1 - PLOT_X0) * i / (n - 1);
        const double y = spectrumY(levels[i]);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
}

// One half of a two-set edition's output: a translucent area under a brighter edge, in its
// set's colour.
void paintHalf(cairo_t* cr, const std::vector<float>& levels, SetColour c) {
    spectrumPath(cr, levels);
    cairo_set_line_width(cr, 1.5);
    rgb(cr, c, 0.75);
    cairo_stroke_preserve(cr);
    cairo_line_to(cr, PLOT_X1, PLOT_Y1 + 2);
    cairo_line_to(cr, PLOT_X0, PLOT_Y1 + 2);
    cairo_close_path(cr);
    rgb(cr, c, 0.16);
    cairo_fill(cr);
}

// The spectrum's scale at the plot's right edge.
void paintSpectrumScale(cairo_t* cr) {
    scaleText(cr);
    for (int db = -20; db >= -80; db -= 20) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", db);
        vmw::text(cr, text, PLOT_X1 - 4, spectrumY(db) + 4, 12, false, vmw::RIGHT);
    }
    // The spectrum is not what a meter would read: say so where its scale is.
    vmw::text(cr, "spectrum dBFS, tilted +4.5 dB/oct", PLOT_X1 - 4, PLOT_Y1 - 6, 12, false, vmw::RIGHT);
}

// Behind everything else the plot holds: the two spectra, clipped to the plot. With one
// control set they are the signal before and after the equalizer; with two, the output's
// halves that the sets shape (the input's while a MATCH step learns).
void paintSpectrum(cairo_t* cr, const Analyser& a, bool halves) {
    if (!a.visible()) return;

    cairo_save(cr);
    cairo_rectangle(cr, PLOT_X0, PLOT_Y0, PLOT_X1 - PLOT_X0, PLOT_Y1 - PLOT_Y0);
    cairo_clip(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (halves) {
        paintHalf(cr, a.levelsIn(), SET_COLOUR[0]);
        paintHalf(cr, a.levelsOut(), SET_COLOUR[1]);
        cairo_restore(cr);
        return;
    }
    spectrumPath(cr, a.levelsOut());
    cairo_set_line_width(cr, 1.5);
    outEdge(cr);
    cairo_stroke_preserve(cr);
    cairo_line_to(cr, PLOT_X1, PLOT_Y1 + 2);
    cairo_line_to(cr, PLOT_X0, PLOT_Y1 + 2);
    cairo_close_path(cr);
    outFill(cr);
    cairo_fill(cr);
    spectrumPath(cr, a.levelsIn());
    cairo_set_line_width(cr, 1);
    inLine(cr);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// What MATCH learned, on the spectrum's scale over the live spectra: the reference dotted,
// the mix dashed, each half of two control sets in its set's colour, one set's in violet, so
// that neither is taken for a response curve. A legend at the plot's top left, where the
// spectra seldom reach, names them with their levels.
constexpr SetColour LEARNED_COLOUR{196, 150, 255};
const double LEARNED_DASH[2][2] = {{0.1, 3.5}, {7, 4}};
const char* const LEARNED_NAME[2] = {"reference", "mix"};

void learnedStroke(cairo_t* cr, int step) {
    cairo_set_dash(cr, LEARNED_DASH[step], 2, 0);
    cairo_set_line_cap(cr, step == 0 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, step == 0 ? 2.5 : 1.5);
}

void paintLearned(cairo_t* cr, const Gui& gui) {
    const Match& m = gui.match;
    cairo_save(cr);
    cairo_rectangle(cr, PLOT_X0, PLOT_Y0, PLOT_X1 - PLOT_X0, PLOT_Y1 - PLOT_Y0);
    cairo_clip(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int step = 0; step < 2; ++step)
        for (int h = 0; h < m.halves(step); ++h) {
            spectrumPath(cr, m.levels(step, h));
            learnedStroke(cr, step);
            rgb(cr, m.halves(step) > 1 ? SET_COLOUR[h] : LEARNED_COLOUR, 0.95);
            cairo_stroke(cr);
        }
    cairo_restore(cr);

    cairo_save(cr);
    double y = PLOT_Y0 + 16;
    for (int step = 0; step < 2; ++step) {
        const int halves = m.halves(step);
        if (halves == 0) continue;
        double x = PLOT_X0 + 10;
        rgb(cr, 200, 204, 212);
        x += label(cr, LEARNED_NAME[step], x, y + 4, 12, false, vmw::LEFT) + 8;
        for (int h = 0; h < halves; ++h) {
            rgb(cr, halves > 1 ? SET_COLOUR[h] : LEARNED_COLOUR);
            learnedStroke(cr, step);
            line(cr, x, y, x + 26, y);
            x += 32;
            // A half without signal (the side of a mono source) has no level to print.
            char level[24], text[48];
            const double db = m.levelDb(step, h);
            if (db > -150.0)
                oeq::formatNumbers(level, sizeof level, "%.1f dBFS", db);
            else
                std::snprintf(level, sizeof level, "silent");
            if (halves > 1) {
                char name[16];
                setName(gui, h, name, sizeof name);
                std::snprintf(text, sizeof text, "%s %s", name, level);
            } else {
                std::snprintf(text, sizeof text, "%s", level);
            }
            rgb(cr, 200, 204, 212);
            x += label(cr, text, x, y + 4, 12, false, vmw::LEFT) + 10;
        }
        y += 17;
    }
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_restore(cr);
}

const char* const BAND_NAME[5] = {"LOW", "MID 1", "MID 2", "MID 3", "HIGH"};

// What band k of a control set does and its gain, as the band list shows them: the values'
// short texts.
void bandLine(const Gui& gui, const double* p, int set, int k, char* desc, unsigned long descSize, char* gain,
              unsigned long gainSize) {
    const oeq::Edition& e = *gui.edition;
    const double range = p[oeq::P_RANGE];
    auto text = [&](int role, char* buf, unsigned long size) {
        const int id = e.idOf(role, set);
        oeq::paramText(e, id, p[id], range, buf, static_cast<uint32_t>(size), oeq::TextForm::SHORT);
    };
    if (k == 0 || k == 4) {
        text(k == 0 ? oeq::P_LOW_FREQ : oeq::P_HIGH_FREQ, desc, descSize);
    } else {
        char f[32], q[32];
        text(oeq::midFreqRole(k - 1), f, sizeof f);
        text(oeq::midQRole(k - 1), q, sizeof q);
        std::snprintf(desc, descSize, "%s, %s", f, q);
    }
    text(oeq::gainRole(k), gain, gainSize);
}

// Greyed with a set's EQ out: the knobs still hold their settings but nothing is heard.
void valueColour(cairo_t* cr, const Gui& gui, const double* p, int set) {
    if (p[gui.edition->idOf(oeq::P_EQ_ON, set)] > 0.5)
        rgb(cr, 207, 209, 214);
    else
        rgb(cr, 108, 112, 121);
}

// Both sets side by side, right of the LISTEN switch: a band's two settings on one line, so
// that working one set never hides the other. Each set's column is headed by its name in
// its curve's colour.
constexpr double PAIR_X = 350;                       // band names
constexpr double PAIR_DESC_X[2] = {410, 680};        // descriptions
constexpr double PAIR_GAIN_X[2] = {640, 910};        // gains, right-aligned

void paintBandPairs(cairo_t* cr, const Gui& gui, const double* p) {
    rgb(cr, 220, 222, 226);
    label(cr, "BANDS", PAIR_X, 46, 13, true, vmw::LEFT);
    for (int set = 0; set < 2; ++set) {
        rgb(cr, SET_COLOUR[set]);
        label(cr, gui.edition->setLabel[set], PAIR_DESC_X[set], 46, 11.5, true, vmw::LEFT);
    }
    for (int k = 0; k < 5; ++k) {
        const double y = 69 + 17 * k;
        rgb(cr, 154, 158, 166);
        label(cr, BAND_NAME[k], PAIR_X, y, 11.5, true, vmw::LEFT);
        for (int set = 0; set < 2; ++set) {
            char desc[96], gain[24];
            bandLine(gui, p, set, k, desc, sizeof desc, gain, sizeof gain);
            valueColour(cr, gui, p, set);
            label(cr, desc, PAIR_DESC_X[set], y, 11.5, false, vmw::LEFT);
            label(cr, gain, PAIR_GAIN_X[set], y, 11.5, true, vmw::RIGHT);
        }
    }
}

}  // namespace

void setName(const Gui& gui, int set, char* buf, unsigned long size) {
    std::snprintf(buf, size, "%s", gui.edition->setLabel[set]);
    for (char* c = buf; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
}

void paintBandList(cairo_t* cr, const Gui& gui, const double* p) {
    if (gui.fronts() > 1) {
        paintBandPairs(cr, gui, p);
        return;
    }
    rgb(cr, 220, 222, 226);
    label(cr, "BANDS", 250, 46, 13, true, vmw::LEFT);
    for (int k = 0; k < 5; ++k) {
        const double y = 69 + 17 * k;
        char desc[96], gain[24];
        bandLine(gui, p, 0, k, desc, sizeof desc, gain, sizeof gain);
        rgb(cr, 154, 158, 166);
        label(cr, BAND_NAME[k], 250, y, 11.5, true, vmw::LEFT);
        valueColour(cr, gui, p, 0);
        label(cr, desc, 310, y, 11.5, false, vmw::LEFT);
        label(cr, gain, 560, y, 11.5, true, vmw::RIGHT);
    }
}

void refreshCurves(Gui& gui, const double* p) {
    if (!gui.curves) return;
    // The output level and Listen are left out: they change what is heard of the whole
    // signal, not the curves' shapes.
    char key[400];
    int len = 0;
    for (int i = 0; i < gui.edition->paramCount && len < static_cast<int>(sizeof key); ++i)
        if (i != oeq::P_OUTPUT && i != oeq::P_LISTEN)
            len += oeq::formatNumbers(key + len, sizeof key - len, "%.4g|", p[i]);
    if (gui.curveKey == key) return;
    gui.curves(gui.curveNow, gui.curveFlat);
    if (gui.fronts() > 1 && gui.secondCurve) gui.secondCurve(gui.curveSecond);
    gui.curveKey = key;
}

namespace {

constexpr double SECOND_CURVE_WIDTH = 1.5;

// What the graph's title says the curves are: every band, or flat where a set's EQ is out.
void graphTitle(const Gui& gui, const double* p, char* buf, unsigned long size) {
    bool on[2] = {false, false};
    for (int set = 0; set < gui.fronts(); ++set) on[set] = p[gui.edition->idOf(oeq::P_EQ_ON, set)] > 0.5;
    if (gui.fronts() == 1 || on[0] == on[1]) {
        std::snprintf(buf, size, "%s", on[0] ? "FREQUENCY RESPONSE  (all bands)" : "FREQUENCY RESPONSE  (EQ off: flat)");
        return;
    }
    char name[16];
    setName(gui, on[0] ? 1 : 0, name, sizeof name);
    std::snprintf(buf, size, "FREQUENCY RESPONSE  (%s EQ off: flat)", name);
}

double advance(cairo_t* cr, const char* s) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    return e.x_advance;
}

// The legend of a two-set editor, right-aligned to the plot like the one-set legend and
// spaced the same way: each set's curve by its name, the reference, and while the analyser
// is on, each half's spectrum left of them.
void paintPairLegend(cairo_t* cr, const Gui& gui, bool analyser) {
    char name[2][16], spectrum[2][32];
    for (int set = 0; set < 2; ++set) {
        setName(gui, set, name[set], sizeof name[set]);
        // While MATCH learns, the analyser shows the halves of the input it learns from.
        if (gui.match.learning())
            std::snprintf(spectrum[set], sizeof spectrum[set], "%s input", name[set]);
        else
            std::snprintf(spectrum[set], sizeof spectrum[set], "%s spectrum", name[set]);
    }
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    // Each entry is a 30-unit sample, 8 units of air and its text; the curves' entries 8 units
    // apart, the spectra's 24, as in the one-set legend.
    const double xf = PLOT_X1 - advance(cr, "flat (EQ off)");
    const double x1 = xf - 38 - 8 - advance(cr, name[1]) - 38;
    const double x0 = x1 - 8 - advance(cr, name[0]) - 38;

    cairo_set_line_width(cr, 3);
    rgb(cr, SET_COLOUR[0]);
    line(cr, x0, 18, x0 + 30, 18);
    cairo_set_line_width(cr, SECOND_CURVE_WIDTH);
    rgb(cr, SET_COLOUR[1]);
    line(cr, x1, 18, x1 + 30, 18);
    cairo_set_line_width(cr, 2);
    cairo_set_dash(cr, DASH, 2, 0);
    rgb(cr, 141, 145, 154);
    line(cr, xf - 38, 18, xf - 8, 18);
    cairo_set_dash(cr, nullptr, 0, 0);
    rgb(cr, 200, 204, 212);
    vmw::text(cr, name[0], x0 + 38, 22, 12, false, vmw::LEFT);
    vmw::text(cr, name[1], x1 + 38, 22, 12, false, vmw::LEFT);
    vmw::text(cr, "flat (EQ off)", xf, 22, 12, false, vmw::LEFT);
    if (!analyser) return;

    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    const double xs1 = x0 - 24 - advance(cr, spectrum[1]) - 38;
    const double xs0 = xs1 - 24 - advance(cr, spectrum[0]) - 38;
    const double xs[2] = {xs0, xs1};
    for (int set = 0; set < 2; ++set) {
        cairo_rectangle(cr, xs[set], 13, 30, 10);
        rgb(cr, SET_COLOUR[set], 0.16);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.5);
        rgb(cr, SET_COLOUR[set], 0.75);
        line(cr, xs[set], 13, xs[set] + 30, 13);
        rgb(cr, 200, 204, 212);
        vmw::text(cr, spectrum[set], xs[set] + 38, 22, 12, false, vmw::LEFT);
    }
}

}  // namespace

void paintGraph(cairo_t* cr, const Gui& gui, const double* p) {
    static const double MAJOR_HZ[10] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    static const char* const MAJOR_LABEL[10] = {"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"};

    cairo_save(cr);
    cairo_translate(cr, 0, GRAPH_TOP);
    cairo_rectangle(cr, 0, 0, STRIP_W, 300);
    rgb(cr, 20, 22, 26);
    cairo_fill(cr);

    rgb(cr, 200, 204, 212);
    char title[64];
    graphTitle(gui, p, title, sizeof title);
    label(cr, title, PLOT_X0, 22, 13, true, vmw::LEFT);

    const DbAxis ax = dbAxis(gui);

    cairo_set_line_width(cr, 1);
    rgb(cr, 35, 38, 43);
    for (double d = 10; d <= 10000; d *= 10)
        for (int m = 1; m <= 9; ++m) {
            const double f = m * d;
            if (f < 20) continue;
            if (f > 20000) break;
            line(cr, freqX(f), PLOT_Y0, freqX(f), PLOT_Y1);
        }

    for (double db = ax.lo; db <= ax.hi + 1e-9; db += ax.step) {
        const double y = ax.y(db);
        if (db == 0)
            rgb(cr, 90, 94, 102);
        else
            rgb(cr, 42, 45, 51);
        line(cr, PLOT_X0, y, PLOT_X1, y);
        char text[16];
        if (db == 0)
            std::snprintf(text, sizeof text, "0");
        else
            oeq::formatNumbers(text, sizeof text, "%+.0f", db);
        rgb(cr, 154, 158, 166);
        vmw::text(cr, text, 50, y + 4, 12, false, vmw::RIGHT);
    }

    for (int i = 0; i < 10; ++i) {
        const double x = freqX(MAJOR_HZ[i]);
        rgb(cr, 58, 62, 70);
        line(cr, x, PLOT_Y0, x, PLOT_Y1);
        rgb(cr, 154, 158, 166);
        vmw::text(cr, MAJOR_LABEL[i], x, 277, 12, false, vmw::CENTRE);
    }

    rgb(cr, 154, 158, 166);
    vmw::text(cr, "Hz", 620, 294, 12, false, vmw::CENTRE);
    cairo_save(cr);
    cairo_translate(cr, 18, 148);
    cairo_rotate(cr, -M_PI / 2);
    vmw::text(cr, "dB", 0, 4, 12, false, vmw::CENTRE);
    cairo_restore(cr);

    const bool analyser = gui.analyserOn();
    const bool learned = gui.match.heard(Match::LEARN_REFERENCE) || gui.match.heard(Match::LEARN_MIX);
    const bool pair = gui.fronts() > 1;
    if (analyser || learned) paintSpectrumScale(cr);
    if (analyser) paintSpectrum(cr, gui.analyser, pair);
    if (learned) paintLearned(cr, gui);

    if (!gui.curveFlat.empty()) {
        cairo_set_line_width(cr, 2);
        cairo_set_dash(cr, DASH, 2, 0);
        rgb(cr, 141, 145, 154);
        curvePath(cr, gui.curveFlat, ax);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    if (!gui.curveNow.empty()) {
        cairo_set_line_width(cr, 3);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        rgb(cr, SET_COLOUR[0]);
        curvePath(cr, gui.curveNow, ax);
        cairo_stroke(cr);
    }
    // Narrower and on top: where both sets shape the signal alike, the first set's curve
    // still shows along both edges of the second's.
    if (pair && !gui.curveSecond.empty()) {
        cairo_set_line_width(cr, SECOND_CURVE_WIDTH);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        rgb(cr, SET_COLOUR[1]);
        curvePath(cr, gui.curveSecond, ax);
        cairo_stroke(cr);
    }
    if (pair) {
        paintPairLegend(cr, gui, analyser);
        cairo_restore(cr);
        return;
    }

    // The legend is right-aligned, so its place depends on how wide the font draws it.
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "flat (EQ off)", &e);
    const double xf = PLOT_X1 - e.x_advance;
    cairo_text_extents(cr, "current setting", &e);
    const double xc = xf - 44 - e.x_advance - 40;

    cairo_set_line_width(cr, 3);
    rgb(cr, SET_COLOUR[0]);
    line(cr, xc, 18, xc + 30, 18);
    rgb(cr, 200, 204, 212);
    vmw::text(cr, "current setting", xc + 38, 22, 12, false, vmw::LEFT);
    cairo_set_line_width(cr, 2);
    cairo_set_dash(cr, DASH, 2, 0);
    rgb(cr, 141, 145, 154);
    line(cr, xf - 38, 18, xf - 8, 18);
    cairo_set_dash(cr, nullptr, 0, 0);
    rgb(cr, 200, 204, 212);
    vmw::text(cr, "flat (EQ off)", xf, 22, 12, false, vmw::LEFT);

    if (analyser) {
        // Left of the curves' entries, with a wider gap: the spectrum is a reading, not
        // a setting.
        cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 12);
        cairo_text_extents(cr, "in", &e);
        const double xi = xc - 24 - e.x_advance - 38;
        cairo_text_extents(cr, "spectrum out", &e);
        const double xo = xi - 24 - e.x_advance - 38;
        cairo_rectangle(cr, xo, 13, 30, 10);
        outFill(cr);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.5);
        outEdge(cr);
        line(cr, xo, 13, xo + 30, 13);
        rgb(cr, 200, 204, 212);
        vmw::text(cr, "spectrum out", xo + 38, 22, 12, false, vmw::LEFT);
        cairo_set_line_width(cr, 1);
        inLine(cr);
        line(cr, xi, 18, xi + 30, 18);
        rgb(cr, 200, 204, 212);
        vmw::text(cr, "in", xi + 38, 22, 12, false, vmw::LEFT);
    }

    cairo_restore(cr);
}

}  // namespace oeqgui
