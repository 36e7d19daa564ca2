#include "lv2/inline_display.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "dsp/controls.h"
#include "dsp/response.h"

namespace oeqlv2 {

namespace {

// A curve no setting comes near; the limit only keeps a broken one from flattening the rest.
constexpr double LARGEST_SPAN_DB = 40.0;
// Room above and below the largest excursion, so a curve at full travel is not cut by the
// picture's edge.
constexpr double AIR = 1.15;

void colour(cairo_t* cr, const Rgb& c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Frequencies run along the width on the curves' logarithmic axis, 20 Hz to 20 kHz.
double xOfFreq(double f, int w) {
    return std::log(f / oeq::responseFreq(0)) / std::log(oeq::responseFreq(oeq::RESPONSE_POINTS - 1) / oeq::responseFreq(0)) * w;
}

void paint(cairo_t* cr, int w, int h, const oeq::Setting* sets, int count, const std::vector<double>* now,
           const std::vector<double>& flat) {
    // The vertical scale is the range switch's full knob travel, so the picture reads as the
    // knobs do; stacked bands that reach beyond it widen the scale instead of leaving it.
    double span = oeq::rangeFullScale(sets[0].range);
    for (int s = 0; s < count; ++s)
        for (double db : now[s])
            if (std::isfinite(db)) span = std::max(span, std::min(std::fabs(db), LARGEST_SPAN_DB));
    span *= AIR;
    const double mid = 0.5 * h;
    auto y = [&](double db) { return mid - std::max(-span, std::min(span, db)) / span * mid; };

    colour(cr, BACKGROUND);
    cairo_paint(cr);
    const double line = std::max(1.0, h / 60.0);
    cairo_set_line_width(cr, std::max(1.0, line * 0.5));
    // Decades, and the range's full travel either side of the flat line.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    for (double f : {100.0, 1000.0, 10000.0}) {
        const double x = std::floor(xOfFreq(f, w)) + 0.5;
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, h);
    }
    for (double db : {-oeq::rangeFullScale(sets[0].range), oeq::rangeFullScale(sets[0].range)}) {
        cairo_move_to(cr, 0, std::floor(y(db)) + 0.5);
        cairo_line_to(cr, w, std::floor(y(db)) + 0.5);
    }
    cairo_stroke(cr);
    // The EQ-out reference the editor draws too: 0 dB everywhere.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
    for (int i = 0; i < oeq::RESPONSE_POINTS; ++i) {
        const double px = i * (w - 1.0) / (oeq::RESPONSE_POINTS - 1);
        const double py = std::floor(y(flat[i])) + 0.5;
        if (i == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
    cairo_stroke(cr);

    // The second set under the first, so a first set drawn over an identical second one
    // still shows its own colour. A set whose EQ is out shows faded: it is still there to
    // switch in.
    // Two pixels at least: a thinner line is all edge, and never shows its colour whole.
    cairo_set_line_width(cr, std::max(2.0, line * 1.5));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int s = count - 1; s >= 0; --s) {
        for (int i = 0; i < oeq::RESPONSE_POINTS; ++i) {
            const double px = i * (w - 1.0) / (oeq::RESPONSE_POINTS - 1);
            const double py = y(std::isfinite(now[s][i]) ? now[s][i] : 0.0);
            if (i == 0)
                cairo_move_to(cr, px, py);
            else
                cairo_line_to(cr, px, py);
        }
        colour(cr, CURVE_COLOURS[s], sets[s].on ? 1.0 : 0.45);
        cairo_stroke(cr);
    }
}

}  // namespace

InlineDisplay::~InlineDisplay() {
    if (surface_) cairo_surface_destroy(surface_);
}

LV2_Inline_Display_Image_Surface* InlineDisplay::render(const oeq::Processor& core, uint32_t w, uint32_t h) {
    if (w == 0 || h == 0) return nullptr;
    const int width = static_cast<int>(std::min(w, INLINE_MAX_SIDE));
    const int tall = std::max(1, static_cast<int>(std::lround(width * INLINE_ASPECT)));
    const int height = static_cast<int>(std::min<uint32_t>({h, INLINE_MAX_SIDE, static_cast<uint32_t>(tall)}));
    if (!surface_ || cairo_image_surface_get_width(surface_) != width ||
        cairo_image_surface_get_height(surface_) != height) {
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface_);
            surface_ = nullptr;
            return nullptr;
        }
    }
    const int count = core.edition.sets;
    oeq::Setting sets[2];
    for (int s = 0; s < count; ++s) {
        sets[s] = core.target(s);
        oeq::responseCurves(sets[s], now_[s], flat_);
    }
    cairo_t* cr = cairo_create(surface_);
    paint(cr, width, height, sets, count, now_, flat_);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    image_.data = cairo_image_surface_get_data(surface_);
    image_.width = width;
    image_.height = height;
    image_.stride = cairo_image_surface_get_stride(surface_);
    return &image_;
}

}  // namespace oeqlv2
