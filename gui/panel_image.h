// The rack-front picture under the editor's live parts.
#pragma once

#include <cairo.h>

namespace oeqgui {

// Decodes the embedded panel picture into a new RGB24 image surface, owned by the
// caller; nullptr if the picture cannot be decoded, in which case the editor draws
// its live parts on the plain background.
cairo_surface_t* decodePanel();

}  // namespace oeqgui
