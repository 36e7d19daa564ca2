// The scaled panel picture against cairo's own good filter.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "gui/panel_image.h"
#include "gui/panel_scale.h"

namespace {

// Builds the reference by painting the picture through a cairo scale onto an RGB24 surface of
// ceil(2000·s) × ceil(240·s), so cairo's default filter does the resampling; at s = 0.35 that is
// 700 × 84. The size comes from these fixed numbers, not from the picture, and the caller owns the
// result.
cairo_surface_t* cairoScaled(cairo_surface_t* picture, double s) {
    const int w = static_cast<int>(std::ceil(2000 * s)), h = static_cast<int>(std::ceil(240 * s));
    cairo_surface_t* t = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(t);
    cairo_scale(cr, s, s);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_rectangle(cr, 0, 0, 2000, 240);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(t);
    return t;
}

// Reads one pixel as a native 32-bit word; in RGB24 the low byte is blue, then green, then red,
// and the top byte is unused.
uint32_t pixel(cairo_surface_t* s, int x, int y) {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                             y * cairo_image_surface_get_stride(s))[x];
}

TEST(PanelScale, ReductionsMatchCairosGoodFilter) {
    cairo_surface_t* panel = oeqgui::decodePanel();
    ASSERT_NE(panel, nullptr);
    for (double s : {0.35, 0.5, 0.7, 0.95, 1.3}) {
        cairo_surface_t* ours = oeqgui::scalePicture(panel, s);
        cairo_surface_t* ref = cairoScaled(panel, s);
        // Flushed before its raw data is read, as cairo requires after drawing.
        cairo_surface_flush(ours);
        ASSERT_EQ(cairo_image_surface_get_width(ours), cairo_image_surface_get_width(ref)) << s;
        ASSERT_EQ(cairo_image_surface_get_height(ours), cairo_image_surface_get_height(ref)) << s;
        const int w = cairo_image_surface_get_width(ref), h = cairo_image_surface_get_height(ref);
        double sum = 0;
        int worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int shift : {0, 8, 16}) {
                    // Compares the three colour channels one by one (shifts 0, 8 and 16) and
                    // leaves out the unused top byte.
                    const int d = std::abs(int((pixel(ours, x, y) >> shift) & 0xFF) - int((pixel(ref, x, y) >> shift) & 0xFF));
                    sum += d;
                    if (d > worst) worst = d;
                }
        // Averaged over every channel of every pixel, so over 3·w·h differences.
        const double mean = sum / (3.0 * w * h);
        // Within a level of cairo's result almost everywhere; just below 1 the two
        // filters' kernels differ a little at sharp edges.
        EXPECT_LT(mean, 0.6) << s;
        // At 0.95 and 1.3 a channel may be off by up to 10 levels; at 0.35, 0.5 and 0.7 by no more
        // than one.
        EXPECT_LE(worst, s > 0.9 ? 10 : 1) << s;
        cairo_surface_destroy(ours);
        cairo_surface_destroy(ref);
    }
    cairo_surface_destroy(panel);
}

// A single-colour picture must come out exactly that colour, at the corners and in the middle;
// 2000 × 240 at 0.7 gives exactly 1400 × 168.
TEST(PanelScale, FlatPictureStaysExact) {
    cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2000, 240);
    cairo_t* cr = cairo_create(flat);
    cairo_set_source_rgb(cr, 42 / 255.0, 49 / 255.0, 59 / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_t* small = oeqgui::scalePicture(flat, 0.7);
    cairo_surface_flush(small);
    EXPECT_EQ(cairo_image_surface_get_width(small), 1400);
    EXPECT_EQ(cairo_image_surface_get_height(small), 168);
    for (int y : {0, 100, 167})
        for (int x : {0, 700, 1399}) EXPECT_EQ(pixel(small, x, y) & 0xFFFFFF, 0x2A313Bu) << x << "," << y;
    cairo_surface_destroy(small);
    cairo_surface_destroy(flat);
}

}  // namespace
