// Small drawing helpers every painted element uses.
#pragma once

#include <cairo.h>

namespace vmw {

enum Align { LEFT = 0, CENTRE = 1, RIGHT = 2 };

// Shows s in "Sans" at baseline y, placed by its ink extents; returns its x advance.
double text(cairo_t* cr, const char* s, double x, double y, double size, bool bold, int align);
// A rounded-rectangle sub-path; neither filled nor stroked.
void rrect(cairo_t* cr, double x, double y, double w, double h, double r);

}  // namespace vmw
