// The editor in a host that set a comma locale, as Qt and GTK hosts on a German or French
// desktop do: knob texts, descriptions, the status line and every figure painted in a frame
// (band list, graph scale, MATCH's hint and learned levels) are what they are in C.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "gui/layout.h"
#include "gui/prefs.h"
#include "gui/status.h"
#include "tests/support/host_locale.h"

namespace {

// An editor with figures everywhere: knobs between their detents, a curve that gives the
// graph a scale of positive and negative labels, the band list, a hovered Q knob's
// description, the status line and, with one control set, MATCH learning the mix after the
// reference.
struct Busy : EditorFixture {
    std::vector<double> curve = std::vector<double>(160);

    explicit Busy(const oeq::Edition& e) : EditorFixture(1400, e) {
        for (size_t i = 0; i < curve.size(); ++i) curve[i] = 7.3 * std::sin(i / 20.0);
        gui.curves = [this](std::vector<double>& now, std::vector<double>& flat) {
            now = curve;
            flat.assign(curve.size(), 0.0);
        };
        gui.secondCurve = [this](std::vector<double>& now) { now.assign(curve.rbegin(), curve.rend()); };
        gui.statusText = [] {
            oeqgui::StatusFigures f;
            f.cpuShare = 0.01234;
            f.oversampled = f.rateKnown = true;
            f.sampleRate = 44100;
            return oeqgui::statusLine(f);
        };
        const double knobs[] = {1.37, 2.2, 3.85, 4.3, 0.55, 4.4, 2.15, 3.7, 1.5, 0.35, 3.3};
        for (int set = 0; set < e.sets; ++set)
            for (int k = 0; k < KNOB_COUNT; ++k)
                values[e.idOf(oeqgui::KPARAM[k], set)] = knobs[k] * (set ? 0.77 : 1);
        values[oeq::P_OUTPUT] = -3.5;
        gui.hover = 2;
        gui.tipShown = true;
        if (e.sets == 1) learn();
    }

    void learn() {
        gui.match.setRate(48000);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(-0.2f, 0.2f);
        std::vector<float> noise(48000);
        for (float& v : noise) v = u(rng);
        for (int step : {oeqgui::Match::LEARN_REFERENCE, oeqgui::Match::LEARN_MIX}) {
            click(step);
            for (size_t at = 0; at < noise.size(); at += 1600)
                gui.learnFeed(noise.data() + at, noise.data() + at, 1600);
            if (step == oeqgui::Match::LEARN_REFERENCE) click(step);
            for (float& v : noise) v *= 0.5f;
        }
    }
    void click(int step) {
        const oeqgui::StripRect& r = oeqgui::MATCH_STEP_AREA[step];
        gui.onPress(stripX(0.5 * (r.x0 + r.x1)), stripY(0.5 * (r.y0 + r.y1)), 0);
    }

    // Every text the editor model gives, then the whole frame's pixels.
    std::vector<std::string> texts() {
        std::vector<std::string> out = {gui.statusText(), gui.match.hint()};
        char buf[200];
        for (int set = 0; set < edition.sets; ++set) {
            for (int k = 0; k < KNOB_COUNT; ++k) {
                gui.knobText(oeqgui::itemOnFront(k, set), buf, sizeof buf);
                out.push_back(buf);
            }
            for (int item : {0, 2, 4, oeqgui::ITEM_OUTPUT}) {
                const int hover = gui.hover;
                gui.hover = item == oeqgui::ITEM_OUTPUT ? item : oeqgui::itemOnFront(item, set);
                gui.describe(buf, sizeof buf);
                gui.hover = hover;
                out.push_back(buf);
            }
        }
        return out;
    }
    std::vector<unsigned char> frame() {
        vmw::prefs()->bands = vmw::prefs()->tips = true;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gui.width, gui.height);
        cairo_t* cr = cairo_create(s);
        gui.drawTo(cr);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        std::vector<unsigned char> pixels(data, data + cairo_image_surface_get_stride(s) * gui.height);
        cairo_surface_destroy(s);
        return pixels;
    }
};

size_t differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

TEST(EditorLocale, TextsAndFramesAreThoseOfC) {
    for (const oeq::Edition* e : {&oeq::STEREO_EDITION, &oeq::MS_EDITION}) {
        SCOPED_TRACE(e->key);
        Busy busy(*e);
        const std::vector<std::string> texts = busy.texts();
        const std::vector<unsigned char> frame = busy.frame();
        // What the comparison rests on: figures with a point where a comma could stand.
        EXPECT_EQ(texts[0].rfind("CPU 1.2 % of one core", 0), 0u) << texts[0];
        EXPECT_NE(texts[2].find("(knob +1.37, range"), std::string::npos) << texts[2];
        if (e->sets == 1) {
            EXPECT_EQ(texts[1], "MATCH: learning the mix, 1 s; click LEARN MIX again to end");
        }
        for (const char* name : oeqtest::COMMA_LOCALES) {
            OEQ_HOST_LOCALE(inLocale, name);
            EXPECT_EQ(busy.texts(), texts) << name;
            EXPECT_EQ(differing(busy.frame(), frame), 0u) << name << ": bytes of the frame that differ from C's";
        }
    }
}

}  // namespace
