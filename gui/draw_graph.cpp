// The read-outs below the panel: the band list and the frequency response graph.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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
        for (const std::vector<double>* c : {&gui.curveNow, &gui.curveFlat})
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

// Behind everything else the plot holds: the scale at the plot's right edge and the
// two spectra, clipped to the plot.
void paintSpectrum(cairo_t* cr, const Analyser& a) {
    scaleText(cr);
    for (int db = -20; db >= -80; db -= 20) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", db);
        vmw::text(cr, text, PLOT_X1 - 4, spectrumY(db) + 4, 12, false, vmw::RIGHT);
    }
    // The spectrum is not what a meter would read: say so where its scale is.
    vmw::text(cr, "spectrum dBFS, tilted +4.5 dB/oct", PLOT_X1 - 4, PLOT_Y1 - 6, 12, false, vmw::RIGHT);
    if (!a.visible()) return;

    cairo_save(cr);
    cairo_rectangle(cr, PLOT_X0, PLOT_Y0, PLOT_X1 - PLOT_X0, PLOT_Y1 - PLOT_Y0);
    cairo_clip(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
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

}  // namespace

void paintBandList(cairo_t* cr, const Gui& gui, const double* p) {
    static const char* const NAME[5] = {"LOW", "MID 1", "MID 2", "MID 3", "HIGH"};
    static const int GAIN_ID[5] = {0, 2, 5, 8, 11};
    static const double LOW_HZ[4] = {40, 60, 100, 160};
    static const char* const HIGH_TYPE[4] = {"shelf", "bell", "bell", "bell"};
    static const char* const HIGH_NAME[4] = {"20 kHz", "12 kHz", "8 kHz", "4 kHz"};

    rgb(cr, 220, 222, 226);
    label(cr, "BANDS", 250, 46, 13, true, vmw::LEFT);
    // Greyed with EQ out: the knobs still hold their settings but nothing is heard.
    const bool on = p[oeq::P_EQ_ON] > 0.5;
    for (int k = 0; k < 5; ++k) {
        const double y = 69 + 17 * k;
        const double db = oeq::gainDb(p[GAIN_ID[k]] / 5.0, gui.range());
        char desc[96];
        if (k == 0) {
            const long i = std::lround(p[oeq::P_LOW_FREQ]);
            std::snprintf(desc, sizeof desc, "bell %.0f Hz", LOW_HZ[i <= 0 ? 0 : i >= 3 ? 3 : i]);
        } else if (k == 4) {
            const long i = std::lround(p[oeq::P_HIGH_FREQ]);
            const int j = i <= 0 ? 0 : i >= 3 ? 3 : static_cast<int>(i);
            std::snprintf(desc, sizeof desc, "%s %s", HIGH_TYPE[j], HIGH_NAME[j]);
        } else {
            const int n = k;
            const double f = oeq::midFreq(n - 1, p[3 * n + 1] / 10.0);
            const double q = oeq::midQ(p[3 * n] / 10.0);
            if (f >= 1000.0)
                std::snprintf(desc, sizeof desc, "%.2f kHz, Q %.2f (%.1f oct)", f / 1000.0, q, oeq::octaves(q));
            else
                std::snprintf(desc, sizeof desc, "%.0f Hz, Q %.2f (%.1f oct)", f, q, oeq::octaves(q));
        }
        char gain[24];
        std::snprintf(gain, sizeof gain, "%+.1f dB", db);

        rgb(cr, 154, 158, 166);
        label(cr, NAME[k], 250, y, 11.5, true, vmw::LEFT);
        if (on)
            rgb(cr, 207, 209, 214);
        else
            rgb(cr, 108, 112, 121);
        label(cr, desc, 310, y, 11.5, false, vmw::LEFT);
        label(cr, gain, 560, y, 11.5, true, vmw::RIGHT);
    }
}

void refreshCurves(Gui& gui, const double* p) {
    if (!gui.curves) return;
    // The output level is left out: it moves the whole signal, not the curve's shape.
    char key[400];
    int len = 0;
    for (int i = 0; i < oeq::P_OUTPUT && len < static_cast<int>(sizeof key); ++i)
        len += std::snprintf(key + len, sizeof key - len, "%.4g|", p[i]);
    if (gui.curveKey == key) return;
    gui.curves(gui.curveNow, gui.curveFlat);
    gui.curveKey = key;
}

void paintGraph(cairo_t* cr, const Gui& gui, const double* p) {
    static const double MAJOR_HZ[10] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    static const char* const MAJOR_LABEL[10] = {"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"};

    cairo_save(cr);
    cairo_translate(cr, 0, GRAPH_TOP);
    cairo_rectangle(cr, 0, 0, STRIP_W, 300);
    rgb(cr, 20, 22, 26);
    cairo_fill(cr);

    const bool on = p[oeq::P_EQ_ON] > 0.5;
    rgb(cr, 200, 204, 212);
    label(cr, on ? "FREQUENCY RESPONSE  (all bands)" : "FREQUENCY RESPONSE  (EQ off: flat)", PLOT_X0, 22, 13, true,
          vmw::LEFT);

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
            std::snprintf(text, sizeof text, "%+.0f", db);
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
    if (analyser) paintSpectrum(cr, gui.analyser);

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
        rgb(cr, 77, 163, 255);
        curvePath(cr, gui.curveNow, ax);
        cairo_stroke(cr);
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
    rgb(cr, 77, 163, 255);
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
