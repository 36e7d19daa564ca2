// The panel picture at the window's scale, made once per width.
#pragma once

#include <cairo.h>

namespace oeqgui {

// A new RGB24 surface of ceil(w × s) × ceil(h × s) pixels holding `picture` scaled by s.
// Reductions average the area each pixel covers, as cairo's good filter does, but
// several times faster: rebuilding at a new width is the dearest part of a frame.
cairo_surface_t* scalePicture(cairo_surface_t* picture, double s);

}  // namespace oeqgui
