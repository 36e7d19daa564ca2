// The embedded panel picture: it decodes, and every live part the editor draws over it
// lands on matching artwork. The probes come from the layout tables, so moving a knob
// in the tables without redrawing the picture (or the other way round) fails here.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "gui/layout.h"
#include "gui/panel_image.h"

namespace {

struct Rgb {
    int r, g, b;
};

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

Rgb pixel(cairo_surface_t* s, double x, double y) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* p = data + static_cast<int>(std::lround(y)) * stride + 4 * static_cast<int>(std::lround(x));
    return {p[2], p[1], p[0]};
}

// The colour families of the knob caps, told apart by how the channels rank.
enum class Hue { Orange, Green, Blue, Purple, Yellow };

bool isHue(Rgb c, Hue h) {
    switch (h) {
        case Hue::Orange: return c.r > c.g + 40 && c.g > c.b + 20;
        case Hue::Yellow: return c.r > c.b + 80 && c.g > c.b + 80 && std::abs(c.r - c.g) < 40;
        case Hue::Green: return c.g > c.r + 40 && c.g > c.b + 40;
        case Hue::Blue: return c.b > c.r + 60 && c.b > c.g + 30;
        case Hue::Purple: return c.r > c.g + 30 && c.b > c.g + 30;
    }
    return false;
}

class PanelImage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { panel_.reset(oeqgui::decodePanel()); }
    static void TearDownTestSuite() { panel_.reset(); }
    static Surface panel_;
};
Surface PanelImage::panel_;

TEST_F(PanelImage, DecodesToPanelSizeAsOpaqueRgb24) {
    ASSERT_NE(panel_, nullptr);
    EXPECT_EQ(cairo_surface_status(panel_.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_format(panel_.get()), CAIRO_FORMAT_RGB24);
    EXPECT_EQ(cairo_image_surface_get_width(panel_.get()), static_cast<int>(PANEL_W));
    EXPECT_EQ(cairo_image_surface_get_height(panel_.get()), static_cast<int>(PANEL_H));
    // the fourth byte is written as 255 even though RGB24 ignores it
    const unsigned char* data = cairo_image_surface_get_data(panel_.get());
    EXPECT_EQ(data[3], 255);
}

TEST_F(PanelImage, EveryKnobCapAndSkirtSitUnderItsLivePointer) {
    ASSERT_NE(panel_, nullptr);
    // knob index -> cap colour of its band
    const Hue expected[KNOB_COUNT] = {
        Hue::Orange,                          // LOW
        Hue::Green,  Hue::Green,  Hue::Green,   // MID 1
        Hue::Blue,   Hue::Blue,   Hue::Blue,    // MID 2
        Hue::Purple, Hue::Purple, Hue::Purple,  // MID 3
        Hue::Yellow,                          // HIGH
    };
    for (int k = 0; k < KNOB_COUNT; ++k) {
        const KnobPlace& kp = OEQKNOB[k];
        const Rgb cap = pixel(panel_.get(), kp.x, kp.y);
        EXPECT_TRUE(isHue(cap, expected[k]))
            << "knob " << k << " cap (" << cap.r << "," << cap.g << "," << cap.b << ")";
        // the live pointer is dark, so the cap must be clearly lighter than it
        EXPECT_GT(std::max({cap.r, cap.g, cap.b}), 150) << "knob " << k;

        // below the cap, inside the skirt: the dark knurled ring
        const Rgb skirt = pixel(panel_.get(), kp.x, kp.y + 0.87 * kp.r);
        EXPECT_LT(std::max({skirt.r, skirt.g, skirt.b}), 80)
            << "knob " << k << " skirt (" << skirt.r << "," << skirt.g << "," << skirt.b << ")";
    }
}

TEST_F(PanelImage, EveryButtonFaceIsLightGreyUnderItsPressedLook) {
    ASSERT_NE(panel_, nullptr);
    for (int b = 0; b < BUTTON_COUNT; ++b) {
        const ButtonPlace& bp = OEQBTN[b];
        // centre and the four points a quarter of the way in from each edge
        const double probe[5][2] = {
            {bp.x, bp.y},
            {bp.x - bp.w / 4, bp.y},
            {bp.x + bp.w / 4, bp.y},
            {bp.x, bp.y - bp.h / 4},
            {bp.x, bp.y + bp.h / 4},
        };
        for (const auto& p : probe) {
            const Rgb c = pixel(panel_.get(), p[0], p[1]);
            const int lo = std::min({c.r, c.g, c.b}), hi = std::max({c.r, c.g, c.b});
            EXPECT_GT(lo, 160) << "button " << b << " at (" << p[0] << "," << p[1] << ")";
            EXPECT_LT(hi - lo, 25) << "button " << b << " at (" << p[0] << "," << p[1] << ")";
        }
    }
}

TEST_F(PanelImage, LampLensIsUnlitDarkGreen) {
    ASSERT_NE(panel_, nullptr);
    const Rgb c = pixel(panel_.get(), oeqgui::LED_X, oeqgui::LED_Y);
    EXPECT_GT(c.g, c.r + 10);
    EXPECT_GT(c.g, c.b + 10);
    EXPECT_LT(c.g, 120);  // unlit: the live lamp adds the light
}

TEST_F(PanelImage, BlankPlateIsDarkBlueGrey) {
    ASSERT_NE(panel_, nullptr);
    // Spots between neighbouring knobs of one band, level with their centres and below
    // their legends, where nothing is printed.
    const int pairs[][2] = {{1, 2}, {4, 5}, {7, 8}};
    for (const auto& pr : pairs) {
        const KnobPlace& a = OEQKNOB[pr[0]];
        const KnobPlace& b = OEQKNOB[pr[1]];
        const double x = (a.x + b.x) / 2;
        for (double y : {a.y, a.y + 2.3 * a.r}) {
            const Rgb c = pixel(panel_.get(), x, y);
            EXPECT_NEAR(c.r, 42, 10) << "at (" << x << "," << y << ")";
            EXPECT_NEAR(c.g, 49, 10) << "at (" << x << "," << y << ")";
            EXPECT_NEAR(c.b, 59, 10) << "at (" << x << "," << y << ")";
            EXPECT_GT(c.b, c.r) << "blue-grey, not neutral";
        }
    }
}

}  // namespace
