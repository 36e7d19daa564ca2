// The rack-front picture under the editor's live parts.
#pragma once

#include <cairo.h>

namespace oeq {
struct Edition;
}

namespace oeqgui {

// Decodes the embedded panel picture, the front as the stereo edition prints it, into a new
// RGB24 image surface, owned by the caller; nullptr if the picture cannot be decoded, in
// which case the editor draws its live parts on the plain background.
cairo_surface_t* decodePanel();
// The picture of an edition's fronts, one per control set, stacked from the top: 2000 wide
// and 240 high per front. Where an edition's texts differ from the stereo edition's (the
// title block's summary, a front's note), its own are printed on the plain plate instead.
// The stereo edition's is the decoded panel picture itself. Owned by the caller; nullptr
// when a picture cannot be decoded.
cairo_surface_t* frontsPicture(const oeq::Edition& e);

}  // namespace oeqgui
