// The two drawing helpers every painted element goes through.
#include "gui/draw.h"

#include <cmath>

#include "gui/paint.h"

namespace {

// Places by the ink extents rather than the advance, so that centred and
// right-aligned labels line up on what is actually visible.
double place(cairo_t* cr, const char* s, double x, double y, double size, bool bold, int align) {
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    double pen = x - e.x_bearing;
    if (align == vmw::CENTRE)
        pen -= e.width / 2.0;
    else if (align != vmw::LEFT)
        pen -= e.width;
    cairo_move_to(cr, pen, y);
    cairo_show_text(cr, s);
    return e.x_advance;
}

}  // namespace

namespace vmw {

double text(cairo_t* cr, const char* s, double x, double y, double size, bool bold, int align) {
    return place(cr, s, x, y, size, bold, align);
}

void rrect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2.0, 0.0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0.0, M_PI / 2.0);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2.0, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3.0 * M_PI / 2.0);
    cairo_close_path(cr);
}

}  // namespace vmw

namespace oeqgui {

double label(cairo_t* cr, const char* s, double x, double y, double size, bool bold, int align) {
    return place(cr, s, x, y, size, bold, align);
}

}  // namespace oeqgui
