// A whole frame at the smallest width against a stored picture, pixel for pixel: the
// control row, the band list, the graph and the panel as a steady editor shows them, with the
// analyser off and MATCH untouched.
//
// A program of its own, with this one frame as the first text the process draws: cairo
// resolves the "Sans" face once per process, at the size of the first text drawn, and the
// hinting it settles on then shows in every later frame at other sizes.
//
// A change of the editor's look makes a new picture, on purpose and after looking at it: with
// OEQ_NEW_REFERENCE=FILE.png in the environment the test writes the frame there instead of
// comparing it.
#include <gtest/gtest.h>

#include <cairo.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor_fixture.h"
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
    // A steady editor: MATCH's introduction has gone, and B holds a setting of its own.
    f.gui.match.skipIntro();
    f.kept = f.keptDefaults();
    // The linear mode: its key lit.
    f.gui.getPhase = [] { return oeq::Phase::Linear; };
    f.gui.setPhase = [](oeq::Phase) {};
    f.gui.linearLatency = [] { return 0.21; };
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

TEST(ReferenceFrame, PaintsAsStored) {
    vmw::prefs()->analyser = false;
    cairo_surface_t* got = paintReferenceSetting();
    if (const char* out = std::getenv("OEQ_NEW_REFERENCE")) {
        ASSERT_EQ(cairo_surface_write_to_png(got, out), CAIRO_STATUS_SUCCESS) << out;
        cairo_surface_destroy(got);
        GTEST_SKIP() << "wrote " << out;
    }
    cairo_surface_t* want = cairo_image_surface_create_from_png(OEQ_GUI_TEST_DIR "/reference_frame_700.png");
    ASSERT_EQ(cairo_surface_status(want), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(want), cairo_image_surface_get_width(got));
    ASSERT_EQ(cairo_image_surface_get_height(want), cairo_image_surface_get_height(got));
    int differing = 0;
    for (int y = 0; y < cairo_image_surface_get_height(got); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(got); ++x) differing += rgbAt(want, x, y) != rgbAt(got, x, y);
    EXPECT_EQ(differing, 0);
    cairo_surface_destroy(want);
    cairo_surface_destroy(got);
}

}  // namespace
