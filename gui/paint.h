// Pieces of the editor frame shared by the painting files. Internal to gui/.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdio>

#include "core/numtext.h"
#include "core/params.h"
#include "gui/gui.h"
#include "gui/layout.h"

namespace oeqgui {

// Colours are written as the 8-bit triples the artwork was designed in.
inline void rgb(cairo_t* cr, int r, int g, int b, double a = 1.0) {
    cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, a);
}

// A full circle as its own sub-path, so that it never joins whatever the path
// held before (text leaves the current point at its end).
inline void circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0.0, 2.0 * M_PI);
}

// Text at any size, placed by the same rule as vmw::text; the headings and the
// band list use sizes other than the 12 units of the ordinary labels.
double label(cairo_t* cr, const char* s, double x, double y, double size, bool bold, int align);

// Whether panel button b (table index of OEQBTN) on a front shows pressed. The frequency
// buttons are the two bits of their selector, so "both" is simply both bits.
inline bool buttonPressed(const Gui& gui, int b, int front) {
    const oeq::Edition& e = *gui.edition;
    if (b == BUTTON_COUNT - 1) return gui.getParam(e.idOf(oeq::P_EQ_ON, front)) > 0.5;
    const long sel = std::lround(gui.getParam(e.idOf(b < 2 ? oeq::P_LOW_FREQ : oeq::P_HIGH_FREQ, front)));
    return (sel & (1L << (b & 1))) != 0;
}

// The curves' colours, one per control set: the first set's is the one-set editor's curve.
struct SetColour {
    int r, g, b;
};
constexpr SetColour SET_COLOUR[2] = {{77, 163, 255}, {250, 140, 70}};
inline void rgb(cairo_t* cr, SetColour c, double a = 1.0) { rgb(cr, c.r, c.g, c.b, a); }

// A control set's name as the graph's legend says it: "mid", "side", "left", "right".
void setName(const Gui& gui, int set, char* buf, unsigned long size);

// The output level as the knob's caption and the description line show it.
inline void outputText(double value, char* buf, unsigned long size) { oeq::formatNumbers(buf, size, "%+.1f dB", value); }

// Parts of the frame below the panel, all in strip units; p holds the parameter
// values the frame read at its start.
void paintBandList(cairo_t* cr, const Gui& gui, const double* p);
// Asks for new curves only when a parameter that shapes them changed.
void refreshCurves(Gui& gui, const double* p);
void paintGraph(cairo_t* cr, const Gui& gui, const double* p);
// The description of the dragged or hovered item over the free part of the
// control row, when it is wanted.
void paintDescription(cairo_t* cr, const Gui& gui);

}  // namespace oeqgui
