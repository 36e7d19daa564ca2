// The live spectrum: what the analyser view makes of a signal, when it asks for a new
// frame, and where the graph paints it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dsp/spectrum.h"
#include "editor_fixture.h"
#include "gui/analyser.h"
#include "gui/prefs.h"

namespace {

using oeqgui::Analyser;

constexpr double RATE = 48000;

// A sine of the given peak level, in blocks as a host would play it.
std::vector<float> sine(double hz, double peak, size_t n) {
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = static_cast<float>(peak * std::sin(2 * M_PI * hz * i / RATE));
    return x;
}

void feedBlocks(Analyser& a, const std::vector<float>& in, const std::vector<float>& out) {
    for (size_t at = 0; at < in.size(); at += 512) a.feed(in.data() + at, out.data() + at, std::min<size_t>(512, in.size() - at));
}

// The shown level nearest to f.
float levelAt(const std::vector<float>& levels, double f) {
    const int i = static_cast<int>(std::lround((Analyser::POINTS - 1) * std::log(f / 20.0) / std::log(1000.0)));
    return levels[i];
}

TEST(AnalyserView, ShowsWhereTheSignalIs) {
    struct Row {
        double inHz, outHz;  // 0: silence
    };
    const Row rows[] = {{1000, 1000}, {1000, 0}, {0, 5000}};
    for (const Row& r : rows) {
        Analyser a;
        a.setRate(RATE);
        EXPECT_FALSE(a.visible());
        const size_t n = 24000;
        feedBlocks(a, r.inHz ? sine(r.inHz, 0.5, n) : std::vector<float>(n), r.outHz ? sine(r.outHz, 0.5, n) : std::vector<float>(n));
        EXPECT_TRUE(a.visible());
        for (const auto* levels : {&a.levelsIn(), &a.levelsOut()}) {
            const double hz = levels == &a.levelsIn() ? r.inHz : r.outHz;
            if (hz == 0) {
                for (float v : *levels) EXPECT_EQ(v, Analyser::FLOOR_DB);
                continue;
            }
            // -6 dBFS plus the tilt at the sine; nothing an octave and more below it.
            EXPECT_NEAR(levelAt(*levels, hz), -6.0 + oeq::Spectrum::tiltDb(hz), 1.0) << hz;
            EXPECT_EQ(levelAt(*levels, hz / 10), Analyser::FLOOR_DB) << hz;
            EXPECT_LT(levelAt(*levels, hz / 2), -60) << hz;
        }
    }
}

TEST(AnalyserView, SerialMovesOnlyWhileTheLevelsDo) {
    Analyser a;
    a.setRate(RATE);
    const uint64_t empty = a.serial();
    const std::vector<float> silence(4800, 0.0f);
    feedBlocks(a, silence, silence);
    EXPECT_EQ(a.serial(), empty);  // silence on nothing shown: nothing to repaint

    feedBlocks(a, sine(1000, 0.5, 9600), sine(1000, 0.5, 9600));
    EXPECT_NE(a.serial(), empty);
    // The held peak falls 20 dB per 300 ms: after two seconds everything is at the floor
    // and more silence changes nothing.
    uint64_t last = a.serial();
    int changes = 0;
    for (int i = 0; i < 20; ++i) {
        feedBlocks(a, silence, silence);
        changes += a.serial() != last;
        last = a.serial();
    }
    EXPECT_GT(changes, 5);
    EXPECT_FALSE(a.visible());
    for (int i = 0; i < 5; ++i) feedBlocks(a, silence, silence);
    EXPECT_EQ(a.serial(), last);
}

TEST(AnalyserView, NewRateOrResetStartsEmpty) {
    struct Row {
        bool reset;
        double rate;
        bool visible;
    };
    const Row rows[] = {{false, RATE, true}, {false, 96000, false}, {true, RATE, false}};
    for (const Row& r : rows) {
        Analyser a;
        a.setRate(RATE);
        feedBlocks(a, sine(1000, 0.5, 24000), sine(1000, 0.5, 24000));
        if (r.reset) a.reset();
        a.setRate(r.rate);
        EXPECT_EQ(a.visible(), r.visible) << r.rate;
        EXPECT_EQ(a.rate(), r.rate);
    }
}

TEST(AnalyserView, HeldSpectraAreShownUntilReset) {
    oeq::Spectrum in(RATE, oeq::Spectrum::Mode::Average), out(RATE, oeq::Spectrum::Mode::Average);
    const std::vector<float> x = sine(200, 0.5, 48000);
    in.push(x.data(), x.size());
    out.push(x.data(), x.size());
    Analyser a;
    a.hold(std::move(in), std::move(out));
    EXPECT_TRUE(a.held());
    EXPECT_NEAR(levelAt(a.levelsOut(), 200), -6.0 + oeq::Spectrum::tiltDb(200), 1.0);
    // Live samples do not move a held picture.
    const uint64_t serial = a.serial();
    feedBlocks(a, sine(5000, 0.5, 24000), sine(5000, 0.5, 24000));
    EXPECT_EQ(a.serial(), serial);
    a.reset();
    EXPECT_FALSE(a.held());
    EXPECT_FALSE(a.visible());
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// An editor 1200 pixels wide: one strip unit is one pixel.
struct GraphFixture : EditorFixture {
    cairo_surface_t* frame = nullptr;
    explicit GraphFixture(const oeq::Edition& e = oeq::STEREO_EDITION) : EditorFixture(1200, e) {
        gui.curves = [](std::vector<double>& n, std::vector<double>& f) {
            n.assign(160, 0.0);
            f.assign(160, 0.0);
        };
    }
    ~GraphFixture() {
        if (frame) cairo_surface_destroy(frame);
        vmw::prefs()->analyser = false;
    }
    void paint(bool analyser) {
        vmw::prefs()->analyser = analyser;
        if (frame) cairo_surface_destroy(frame);
        frame = cairo_image_surface_create(CAIRO_FORMAT_RGB24, gui.width, gui.height);
        cairo_t* cr = cairo_create(frame);
        gui.drawTo(cr);
        cairo_destroy(cr);
        cairo_surface_flush(frame);
    }
    // Graph units: the strip moved up by 150.
    Rgb graphAt(double x, double y) const {
        const int px = static_cast<int>(x), py = static_cast<int>(stripY(y + 150));
        uint32_t v;
        std::memcpy(&v, cairo_image_surface_get_data(frame) + py * cairo_image_surface_get_stride(frame) + 4 * px, 4);
        return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
    }
};

double freqX(double f) { return 58 + 1124 * std::log(f / 20.0) / std::log(1000.0); }
double spectrumY(double db) { return 36 - db * 224 / 90; }

TEST(AnalyserGraph, FilledAreaStandsWhereTheSineIs) {
    GraphFixture f;
    f.gui.analyser.setRate(RATE);
    feedBlocks(f.gui.analyser, sine(1000, 0.5, 24000), sine(1000, 0.5, 24000));
    f.paint(false);
    std::vector<Rgb> off;
    struct Probe {
        double hz, db;
        bool filled;
    };
    // Well inside the area's outline (-6 dB at 1 kHz), off the grid lines.
    const Probe probes[] = {{1030, -40, true}, {1030, -70, true}, {970, -55, true}, {100, -80, false}, {105, -60, false},
                            {10500, -80, false}};
    for (const Probe& p : probes) off.push_back(f.graphAt(freqX(p.hz), spectrumY(p.db)));
    f.paint(true);
    for (size_t i = 0; i < off.size(); ++i) {
        const Probe& p = probes[i];
        EXPECT_EQ(f.graphAt(freqX(p.hz), spectrumY(p.db)) == off[i], !p.filled) << p.hz << " Hz, " << p.db << " dB";
    }
}

// With two control sets the analyser's two signals are the output's halves, each in its
// set's curve colour: a 200 Hz tone in the first and a 5 kHz tone in the second tint the plot
// blue and orange where they stand, and nowhere else.
TEST(AnalyserGraph, TwoSetsShowTheirHalvesInTheirColours) {
    GraphFixture f(oeq::MS_EDITION);
    f.gui.analyser.setRate(RATE);
    feedBlocks(f.gui.analyser, sine(200, 0.5, 24000), sine(5000, 0.5, 24000));
    f.paint(true);
    const Rgb low = f.graphAt(freqX(207), spectrumY(-50)), high = f.graphAt(freqX(5150), spectrumY(-50));
    EXPECT_GT(low.b, low.r + 15) << low.r << "," << low.g << "," << low.b;
    EXPECT_GT(high.r, high.b + 15) << high.r << "," << high.g << "," << high.b;
    // Far from both tones the plot keeps its background.
    const Rgb between = f.graphAt(freqX(1030), spectrumY(-50));
    EXPECT_TRUE(between == (Rgb{20, 22, 26})) << between.r << "," << between.g << "," << between.b;
}

TEST(AnalyserGraph, LegendNamesTheSpectraOnlyWhileOn) {
    struct Row {
        bool on, fed;
        bool legend;
    };
    const Row rows[] = {{false, false, false}, {false, true, false}, {true, false, true}, {true, true, true}};
    for (const Row& r : rows) {
        GraphFixture f;
        if (r.fed) feedBlocks(f.gui.analyser, sine(1000, 0.5, 24000), sine(1000, 0.5, 24000));
        f.paint(r.on);
        // The legend's line, left of "current setting" and right of the title.
        int ink = 0;
        for (double y = 8; y < 26; y += 1)
            for (double x = 560; x < 880; x += 1) ink += !(f.graphAt(x, y) == Rgb{20, 22, 26});
        EXPECT_EQ(ink > 50, r.legend) << r.on << " " << r.fed << " " << ink;
    }
}

TEST(AnalyserGraph, ChangeKeyFollowsTheSpectrumOnlyWhileOn) {
    GraphFixture f;
    f.gui.match.skipIntro();
    f.gui.analyser.setRate(RATE);
    char off[512], on[512], fed[512];
    vmw::prefs()->analyser = false;
    f.gui.changeKey(off, sizeof off);
    EXPECT_STREQ(off, "0|0|0|5|5|0|5|5|0|5|5|0|0|1|1|0|-1|-1|0|1200|K10000|");
    vmw::prefs()->analyser = true;
    f.gui.changeKey(on, sizeof on);
    feedBlocks(f.gui.analyser, sine(1000, 0.5, 24000), sine(1000, 0.5, 24000));
    f.gui.changeKey(fed, sizeof fed);
    EXPECT_STRNE(on, off);
    EXPECT_STRNE(fed, on);
    vmw::prefs()->analyser = false;
    f.gui.changeKey(fed, sizeof fed);
    EXPECT_STREQ(fed, off);
}

}  // namespace
