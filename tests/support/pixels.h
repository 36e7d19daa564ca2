// Comparing whole frames, for the tests that only need to know whether something was drawn.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstring>

namespace oeqtest {

// Pixels that differ between two frames of one size, in rows [top, bottom) (all rows when
// bottom is negative); -1 when the sizes differ.
inline long differingPixels(cairo_surface_t* a, cairo_surface_t* b, int top = 0, int bottom = -1) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return -1;
    if (bottom < 0 || bottom > h) bottom = h;
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    long n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t p, q;
            std::memcpy(&p, cairo_image_surface_get_data(a) + y * sa + 4 * x, 4);
            std::memcpy(&q, cairo_image_surface_get_data(b) + y * sb + 4 * x, 4);
            n += (p & 0xffffff) != (q & 0xffffff);
        }
    return n;
}

}  // namespace oeqtest
