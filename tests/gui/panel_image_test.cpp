// The embedded panel picture: it decodes, and every live part the editor draws over it
// lands on matching artwork. The probes come from the layout tables, so moving a knob
// in the tables without redrawing the picture (or the other way round) fails here.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/editions.h"
#include "gui/front_print.h"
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

// Each edition's fronts are the panel picture with the edition's own texts where they differ
// from the stereo edition's, printed on the plain plate. The plate and the panel are JPEGs of
// one quality whose 8 × 8 blocks the patches keep to, so a block without print in either
// picture decodes to the same bytes from both: outside the patches every block is the
// panel's, and inside a reprinted patch the blocks around the new text still are. A plate
// taken from the wrong place, or a patch off the block grid, would leave none of them equal.
TEST_F(PanelImage, EditionFrontsReprintOnlyWhereTheirTextsDiffer) {
    ASSERT_NE(panel_, nullptr);
    const oeq::Edition& stereo = oeq::STEREO_EDITION;
    auto sameBlock = [](cairo_surface_t* a, cairo_surface_t* b, int bx, int by, int offset) {
        const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
        for (int y = by; y < by + 8; ++y)
            if (std::memcmp(cairo_image_surface_get_data(a) + y * sa + 4 * bx,
                            cairo_image_surface_get_data(b) + (y + offset) * sb + 4 * bx, 32) != 0)
                return false;
        return true;
    };
    for (const oeq::Edition* e : oeq::EDITIONS) {
        Surface fronts(oeqgui::frontsPicture(*e));
        ASSERT_NE(fronts, nullptr) << e->key;
        ASSERT_EQ(cairo_image_surface_get_width(fronts.get()), static_cast<int>(PANEL_W));
        ASSERT_EQ(cairo_image_surface_get_height(fronts.get()), static_cast<int>(PANEL_H) * e->sets) << e->key;
        for (int f = 0; f < e->sets; ++f) {
            const bool reprinted[oeqgui::PATCH_COUNT] = {
                std::strcmp(e->summary, stereo.summary) != 0,
                std::strcmp(e->setLabel[f], stereo.setLabel[0]) != 0,
            };
            int same[oeqgui::PATCH_COUNT] = {}, blocks[oeqgui::PATCH_COUNT] = {}, elsewhere = 0;
            for (int by = 0; by < PANEL_H; by += 8)
                for (int bx = 0; bx < PANEL_W; bx += 8) {
                    const bool equal = sameBlock(panel_.get(), fronts.get(), bx, by, 240 * f);
                    int in = -1;
                    for (int i = 0; i < oeqgui::PATCH_COUNT; ++i) {
                        const oeqgui::Patch& p = oeqgui::PATCHES[i];
                        if (bx >= p.x && bx < p.x + p.w && by >= p.y && by < p.y + p.h) in = i;
                    }
                    if (in < 0) {
                        elsewhere += !equal;
                    } else {
                        ++blocks[in];
                        same[in] += equal;
                    }
                }
            EXPECT_EQ(elsewhere, 0) << e->key << " front " << f;
            for (int i = 0; i < oeqgui::PATCH_COUNT; ++i) {
                if (!reprinted[i]) {
                    EXPECT_EQ(same[i], blocks[i]) << e->key << " front " << f << " patch " << i;
                    continue;
                }
                // Printed anew, with plain plate around the print at both ends of the patch.
                EXPECT_LT(same[i], blocks[i]) << e->key << " front " << f << " patch " << i;
                EXPECT_GE(same[i], 4) << e->key << " front " << f << " patch " << i;
            }
        }
    }
}

}  // namespace
