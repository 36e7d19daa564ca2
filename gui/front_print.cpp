/*
 * Sets the front's screen print through cairo's toy text API: screenPrint draws each text twice, a
 * translucent dark copy 0.8 units lower and then the ink. fittedSize shrinks a size in proportion
 * to fit a width, and titleNoteSize gives the summary and the shared notes one common size.
 */
#include "gui/front_print.h"

#include <cmath>

#include "gui/draw.h"

namespace oeqgui {

namespace {

void font(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

constexpr double NOTE_X = 1900;
constexpr double NOTE_BASELINE[3] = {114, 133, 148};

}  // namespace

const char* const TITLE_NOTES[3] = {"Wien-Robinson bridge", "after the published", "specs of Brennar QB418"};

void setPrintOptions(cairo_t* cr) {
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);
}

void screenPrint(cairo_t* cr, const char* s, double x, double y, double size, bool bold, int align, Ink c) {
    font(cr, size, bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    // Subtracting x_bearing puts the ink's left edge, not the pen origin, at x; centre and right
    // alignment then move back by half or all of the ink width.
    double px = x - e.x_bearing;
    if (align == vmw::CENTRE) px -= e.width / 2;
    if (align == vmw::RIGHT) px -= e.width;
    cairo_move_to(cr, px, y + 0.8);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_show_text(cr, s);
    cairo_move_to(cr, px, y);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 1.0);
    cairo_show_text(cr, s);
}

double fittedSize(cairo_t* cr, const char* s, double size, bool bold, double width) {
    font(cr, size, bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    return e.width > width ? size * width / e.width : size;
}

double titleNoteSize(cairo_t* cr, const char* summary) {
    // Starts at the cap of 11 and keeps the smallest fitted size over the summary and the three
    // shared notes.
    double size = std::fmin(11, fittedSize(cr, summary, 11, false, TITLE_WIDTH));
    for (const char* s : TITLE_NOTES) size = std::fmin(size, fittedSize(cr, s, 11, false, TITLE_WIDTH));
    return size;
}

void printSummary(cairo_t* cr, const char* summary) {
    screenPrint(cr, summary, TITLE_X, TITLE_NOTE_BASELINE[0], titleNoteSize(cr, summary), false, vmw::CENTRE, NOTE_INK);
}

void printSetNote(cairo_t* cr, const char* label, const char* const lines[2]) {
    screenPrint(cr, label, NOTE_X, NOTE_BASELINE[0], 13, true, vmw::CENTRE, HEADING_INK);
    for (int i = 0; i < 2; ++i) screenPrint(cr, lines[i], NOTE_X, NOTE_BASELINE[i + 1], 10.5, false, vmw::CENTRE, NOTE_INK);
}

}  // namespace oeqgui
