// A whole frame at the smallest width against a stored picture: everything but the
// analyser's switch and the MATCH control must paint exactly as it did before either
// existed, as long as the analyser is off and MATCH untouched.
//
// A program of its own, with this one frame as the first text the process draws: cairo
// resolves the "Sans" face once per process, at the size of the first text drawn, and the
// hinting it settles on then shows in every later frame at other sizes.
#include <gtest/gtest.h>

#include <cairo.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "gui/layout.h"
#include "gui/prefs.h"

namespace {

class ReferencePrefs : public ::testing::Environment {
public:
    void SetUp() override {
        std::string dir = ::testing::TempDir() + "oeq-reference-XXXXXX";
        if (mkdtemp(&dir[0])) setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        vmw::prefsResetForTest();
    }
};
[[maybe_unused]] ::testing::Environment* const referencePrefs =
    ::testing::AddGlobalTestEnvironment(new ReferencePrefs);

// A setting with something in every read-out: a lifted low band, a cut in the middle,
// the band list shown and a status line as long as the processing ever makes it.
cairo_surface_t* paintReferenceSetting() {
    EditorFixture f(700);
    f.values[oeq::P_LOW_GAIN] = 2.5;
    f.values[2] = -3;  // MID 1 GAIN
    f.values[oeq::P_RANGE] = 2;
    f.values[oeq::P_OUTPUT] = -1.5;
    std::vector<double> now(160), flat(160, 0.0);
    for (int k = 0; k < 160; ++k)
        now[k] = 6 * std::exp(-std::pow((k - 50) / 12.0, 2)) - 4 * std::exp(-std::pow((k - 115) / 10.0, 2));
    f.gui.curves = [&](std::vector<double>& n, std::vector<double>& fl) {
        n = now;
        fl = flat;
    };
    f.gui.statusText = [] {
        return std::string("CPU 12.3 % of one core \xC2\xB7 2x internal rate \xC2\xB7 192000 Hz \xC2\xB7 idle (silent input)");
    };
    vmw::prefs()->bands = true;
    vmw::prefs()->tips = true;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, f.gui.width, f.gui.height);
    cairo_t* cr = cairo_create(s);
    f.gui.drawTo(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

uint32_t rgbAt(cairo_surface_t* s, int x, int y) {
    uint32_t v;
    std::memcpy(&v, cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + 4 * x, 4);
    return v & 0xffffff;
}

TEST(ReferenceFrame, AnalyserOffPaintsAsBefore) {
    cairo_surface_t* want = cairo_image_surface_create_from_png(OEQ_GUI_TEST_DIR "/reference_frame_700.png");
    ASSERT_EQ(cairo_surface_status(want), CAIRO_STATUS_SUCCESS);
    vmw::prefs()->analyser = false;
    cairo_surface_t* got = paintReferenceSetting();
    ASSERT_EQ(cairo_image_surface_get_width(want), cairo_image_surface_get_width(got));
    ASSERT_EQ(cairo_image_surface_get_height(want), cairo_image_surface_get_height(got));

    // Each new control's own rectangle, a pixel wider all round for antialiasing, is new.
    const double g = 700 / 1200.0, top = 240 * 700 / 2000.0;
    const oeqgui::StripRect newAreas[2] = {oeqgui::ANALYSER_SWITCH_AREA, oeqgui::MATCH_AREA};
    auto inArea = [&](const oeqgui::StripRect& r, int x, int y) {
        return x >= int(std::floor(r.x0 * g)) - 1 && x <= int(std::ceil(r.x1 * g)) + 1 &&
               y >= int(std::floor(top + r.y0 * g)) - 1 && y <= int(std::ceil(top + r.y1 * g)) + 1;
    };
    int differing = 0, inNew[2] = {0, 0};
    for (int y = 0; y < cairo_image_surface_get_height(got); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(got); ++x) {
            const bool same = rgbAt(want, x, y) == rgbAt(got, x, y);
            if (inArea(newAreas[0], x, y))
                inNew[0] += !same;
            else if (inArea(newAreas[1], x, y))
                inNew[1] += !same;
            else
                differing += !same;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inNew[0], 20);  // the switch is there
    EXPECT_GT(inNew[1], 200);  // and MATCH with its three steps
    cairo_surface_destroy(want);
    cairo_surface_destroy(got);
}

}  // namespace
