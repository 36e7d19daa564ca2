// The response curves drawn small inside a host's mixer strip, through the inline-display
// extension Ardour (and its commercial sibling) offer LV2 plug-ins. The host asks for a
// picture from a thread of its own, never the audio thread; run() only tells it, through
// the queue_draw feature, that the picture is out of date.
#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>
#include <vector>

#include "core/processor.h"

// The extension's ABI, declared here from its published layout: no header of it comes with
// the LV2 packages, and we use three structs of it.
#define LV2_INLINEDISPLAY_URI "http://harrisonconsoles.com/lv2/inlinedisplay"
#define LV2_INLINEDISPLAY_PREFIX LV2_INLINEDISPLAY_URI "#"
// The extension data a plug-in answers with its render function.
#define LV2_INLINEDISPLAY__interface LV2_INLINEDISPLAY_PREFIX "interface"
// The feature a host offers so that run() can ask for a new picture.
#define LV2_INLINEDISPLAY__queue_draw LV2_INLINEDISPLAY_PREFIX "queue_draw"

typedef void* LV2_Inline_Display_Handle;

// A picture in cairo's ARGB32 format; the pixels belong to the plug-in and stay valid from
// the first render until cleanup.
typedef struct {
    unsigned char* data;
    int width;
    int height;
    int stride;
} LV2_Inline_Display_Image_Surface;

// The host's feature: queue_draw may be called from run().
typedef struct {
    LV2_Inline_Display_Handle handle;
    void (*queue_draw)(LV2_Inline_Display_Handle handle);
} LV2_Inline_Display;

// The plug-in's extension data. w and h are the most the host has room for.
typedef struct {
    LV2_Inline_Display_Image_Surface* (*render)(LV2_Handle instance, uint32_t w, uint32_t h);
} LV2_Inline_Display_Interface;

typedef struct _cairo_surface cairo_surface_t;

namespace oeqlv2 {

struct Rgb {
    double r, g, b;
};

// The first control set's curve (the only one in the stereo and mono plug-ins) in the
// editor's curve blue; the second set's (side, or right) in an amber that stays apart from
// it for colour-blind eyes too.
constexpr Rgb CURVE_COLOURS[2] = {{77 / 255.0, 163 / 255.0, 1.0}, {1.0, 176 / 255.0, 64 / 255.0}};
constexpr Rgb BACKGROUND = {20 / 255.0, 22 / 255.0, 26 / 255.0};

// A mixer strip is a few hundred pixels at most; a side beyond this is taken as this, so a
// confused host cannot make the plug-in allocate gigabytes.
constexpr uint32_t INLINE_MAX_SIDE = 1024;
// Wider than tall: the curve's detail is along the frequency axis. The picture takes the
// whole width offered and this fraction of it as height, or less when the host offers less.
constexpr double INLINE_ASPECT = 0.6;

// One instance's picture: the surface, kept between renders of one size, and the curves'
// storage. Touched only from the thread the host renders on, and freed with the instance.
class InlineDisplay {
public:
    InlineDisplay() = default;
    ~InlineDisplay();
    InlineDisplay(const InlineDisplay&) = delete;
    InlineDisplay& operator=(const InlineDisplay&) = delete;

    // The current response of every control set of `core`, from its parameter store (which
    // the audio thread writes atomically), in a picture at most w × h. Null when the host
    // offers no room or the picture cannot be made.
    LV2_Inline_Display_Image_Surface* render(const oeq::Processor& core, uint32_t w, uint32_t h);

private:
    cairo_surface_t* surface_ = nullptr;
    LV2_Inline_Display_Image_Surface image_{};
    std::vector<double> now_[2], flat_;
};

}  // namespace oeqlv2
