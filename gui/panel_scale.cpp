/*
 * Scales a cairo picture by a factor s into a new RGB24 surface that the caller owns. A reduction
 * of an RGB24 picture is a box filter: areaTaps works out, for one axis, which source pixels each
 * target pixel covers and how much of each, and averageDown applies those taps first along rows
 * into a float buffer, then down columns into the target. Every other case, an enlargement, a
 * non-positive factor or another format, is painted through cairo with a scale transform.
 */
#include "gui/panel_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace oeqgui {

namespace {

// Which source pixels make up each target pixel of one axis, and how much of each.
struct Taps {
    std::vector<int> first;      // first source index per target index
    std::vector<int> count;      // sources per target
    std::vector<float> weights;  // flattened, normalised to sum 1 per target
    std::vector<int> offset;     // start of each target's weights
};

// Weights are each source pixel's overlap with [x/s, (x+1)/s), divided by the span. Example:
// sourceLen 5, s 0.5 gives 3 targets; target 0 takes pixels 0 and 1 at 0.5 each, and target 2's
// span is cut at 5, so pixel 4 alone weighs 1.
Taps areaTaps(int sourceLen, int targetLen, double s) {
    Taps t;
    for (int x = 0; x < targetLen; ++x) {
        const double a = x / s, b = std::min((x + 1) / s, double(sourceLen));
        const int i0 = static_cast<int>(std::floor(a));
        const int i1 = std::min(sourceLen, static_cast<int>(std::ceil(b)));
        t.first.push_back(i0);
        t.count.push_back(i1 - i0);
        t.offset.push_back(static_cast<int>(t.weights.size()));
        const double total = b - a;
        for (int i = i0; i < i1; ++i) {
            const double cover = std::min(b, i + 1.0) - std::max(a, double(i));
            t.weights.push_back(static_cast<float>(cover / total));
        }
    }
    return t;
}

cairo_surface_t* averageDown(cairo_surface_t* picture, double s, int w, int h) {
    cairo_surface_flush(picture);
    const int sw = cairo_image_surface_get_width(picture), sh = cairo_image_surface_get_height(picture);
    const int sstride = cairo_image_surface_get_stride(picture);
    const unsigned char* src = cairo_image_surface_get_data(picture);
    // hx maps source columns to target width w, vy source rows to target height h.
    const Taps hx = areaTaps(sw, w, s), vy = areaTaps(sh, h, s);

    // Rows first into a float buffer, then columns.
    std::vector<float> rows(static_cast<size_t>(sh) * w * 3);
    // Every source row is filtered here, so the column pass below only ever reads rows w pixels
    // wide.
    for (int y = 0; y < sh; ++y) {
        const uint32_t* line = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * sstride);
        float* out = &rows[static_cast<size_t>(y) * w * 3];
        for (int x = 0; x < w; ++x) {
            float r = 0, g = 0, b = 0;
            const float* wt = &hx.weights[hx.offset[x]];
            for (int k = 0; k < hx.count[x]; ++k) {
                // An RGB24 pixel is a native 32-bit word with red, green and blue in its low three
                // bytes; the top byte is ignored.
                const uint32_t p = line[hx.first[x] + k];
                r += wt[k] * float((p >> 16) & 0xFF);
                g += wt[k] * float((p >> 8) & 0xFF);
                b += wt[k] * float(p & 0xFF);
            }
            out[3 * x] = r;
            out[3 * x + 1] = g;
            out[3 * x + 2] = b;
        }
    }

    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    // A failed surface is returned as it is, still in its error state, rather than nullptr.
    if (cairo_surface_status(target) != CAIRO_STATUS_SUCCESS) return target;
    cairo_surface_flush(target);
    unsigned char* dst = cairo_image_surface_get_data(target);
    const int dstride = cairo_image_surface_get_stride(target);
    std::vector<float> acc(static_cast<size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        const float* wt = &vy.weights[vy.offset[y]];
        for (int k = 0; k < vy.count[y]; ++k) {
            const float* in = &rows[static_cast<size_t>(vy.first[y] + k) * w * 3];
            for (int i = 0; i < w * 3; ++i) acc[i] += wt[k] * in[i];
        }
        uint32_t* line = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstride);
        for (int x = 0; x < w; ++x) {
            // Rounding and clamping keep each channel a byte even where float sums stray a little
            // past 0 or 255.
            const auto c = [&](int i) { return static_cast<uint32_t>(std::clamp(std::lround(acc[3 * x + i]), 0L, 255L)); };
            line[x] = 0xFF000000u | c(0) << 16 | c(1) << 8 | c(2);
        }
    }
    cairo_surface_mark_dirty(target);
    return target;
}

}  // namespace

cairo_surface_t* scalePicture(cairo_surface_t* picture, double s) {
    const int sw = cairo_image_surface_get_width(picture), sh = cairo_image_surface_get_height(picture);
    // Ceil keeps a partly covered last pixel: 5 × 0.5 gives 3.
    const int w = static_cast<int>(std::ceil(sw * s)), h = static_cast<int>(std::ceil(sh * s));
    if (s < 1.0 && s > 0.0 && cairo_image_surface_get_format(picture) == CAIRO_FORMAT_RGB24)
        return averageDown(picture, s, w, h);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, s, s);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_rectangle(cr, 0, 0, sw, sh);
    cairo_fill(cr);
    cairo_destroy(cr);
    return target;
}

}  // namespace oeqgui
