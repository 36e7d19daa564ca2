// MATCH without X or a host: which step is lit, what the status line says, when APPLY is
// enabled, what reaches the knobs, and where the learned spectra are drawn.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/match.h"
#include "dsp/spectrum.h"
#include "editor_fixture.h"
#include "gui/layout.h"
#include "gui/prefs.h"

namespace {

using oeqgui::Match;
using Call = EditorFixture::Call;

constexpr double RATE = 48000;

// White noise, and the same noise darker (a one-pole low-pass mixed in): two clearly
// different tones.
std::vector<float> noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-0.2f, 0.2f);
    std::vector<float> x(n);
    for (float& v : x) v = u(rng);
    return x;
}
std::vector<float> darker(const std::vector<float>& x) {
    std::vector<float> y(x.size());
    float state = 0.0f;
    for (size_t i = 0; i < x.size(); ++i) {
        state += 0.05f * (x[i] - state);
        y[i] = 0.3f * x[i] + 2.0f * state;
    }
    return y;
}

// In blocks, as the editor's tick hands them over.
void play(const std::function<void(const float*, const float*, size_t)>& take, const std::vector<float>& a,
          const std::vector<float>& b) {
    for (size_t at = 0; at < a.size(); at += 1600)
        take(a.data() + at, b.data() + at, std::min<size_t>(1600, a.size() - at));
}

// The editor's ticks until the fit is written (it takes a second or two).
bool ticksUntilApplied(oeqgui::Gui& gui) {
    for (int i = 0; i < 3000; ++i) {
        if (gui.matchTick()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A click on the centre of a MATCH step, which the editor takes.
void clickStep(EditorFixture& f, int step) {
    const oeqgui::StripRect& r = oeqgui::MATCH_STEP_AREA[step];
    EXPECT_TRUE(f.gui.onPress(f.stripX(0.5 * (r.x0 + r.x1)), f.stripY(0.5 * (r.y0 + r.y1)), 0));
}

// The user's way through the three steps, and the slips on the way: what is lit, whether
// APPLY is enabled, whether the analyser shows, and the hint, after each action.
TEST(MatchSteps, LitStepHintAndApplyFollowTheUser) {
    vmw::prefs()->analyser = false;
    EditorFixture f(1200);
    Match& m = f.gui.match;
    m.setRate(RATE);
    const std::vector<float> ref = darker(noise(96000, 1)), mix = noise(96000, 2), silence(96000, 0.0f);
    enum Act { NONE, REF, MIX, APPLY, PLAY_REF, PLAY_MIX, SILENCE };
    struct Row {
        Act act;
        int lit;
        bool canApply;
        const char* hint;
    };
    const Row rows[] = {
        {NONE, -1, false, ""},
        {APPLY, -1, false, ""},
        {REF, 0, false, "MATCH: play the reference, then click LEARN REF again"},
        // The transport standing still: the plug-in feeds zeros, which teach nothing.
        {SILENCE, 0, false, "MATCH: play the reference, then click LEARN REF again"},
        {PLAY_REF, 0, false, "MATCH: learning the reference, 2 s; click LEARN REF again to end"},
        {REF, -1, false, "MATCH: reference learned; play the mix and click LEARN MIX"},
        {MIX, 1, false, "MATCH: play the mix, then click LEARN MIX again"},
        {MIX, -1, false, "MATCH: nothing came through; play the mix while LEARN MIX is lit"},
        {MIX, 1, false, "MATCH: play the mix, then click LEARN MIX again"},
        {PLAY_MIX, 1, false, "MATCH: learning the mix, 2 s; click LEARN MIX again to end"},
        // The other learn step ends the lit one, which keeps what it learned, and starts afresh.
        {REF, 0, false, "MATCH: play the reference, then click LEARN REF again"},
        {PLAY_REF, 0, false, "MATCH: learning the reference, 2 s; click LEARN REF again to end"},
        {APPLY, 0, false, "MATCH: learning the reference, 2 s; click LEARN REF again to end"},
        {REF, -1, true, "MATCH: click APPLY to give the mix the reference's tone"},
        {APPLY, -1, false, "MATCH: fitting the bands to the reference ..."},
    };
    for (const Row& r : rows) {
        switch (r.act) {
            case REF: clickStep(f, Match::LEARN_REFERENCE); break;
            case MIX: clickStep(f, Match::LEARN_MIX); break;
            case APPLY: f.gui.onPress(f.stripX(1044), f.stripY(41), 0); break;  // enabled or not
            case PLAY_REF: play([&](auto a, auto b, size_t n) { f.gui.learnFeed(a, b, n); }, ref, ref); break;
            case PLAY_MIX: play([&](auto a, auto b, size_t n) { f.gui.learnFeed(a, b, n); }, mix, mix); break;
            case SILENCE: play([&](auto a, auto b, size_t n) { f.gui.learnFeed(a, b, n); }, silence, silence); break;
            case NONE: break;
        }
        SCOPED_TRACE(r.hint);
        EXPECT_EQ(m.lit(), r.lit);
        EXPECT_EQ(m.canApply(), r.canApply);
        EXPECT_EQ(f.gui.analyserOn(), r.lit >= 0) << "on while learning, the user's switch after";
        EXPECT_EQ(m.hint(), r.hint);
    }
    // The fit is written, says so for a while, and the status line is the figures' again.
    ASSERT_TRUE(ticksUntilApplied(f.gui));
    // Where the setting before the match went, after the level.
    EXPECT_EQ(m.hint().rfind("MATCH applied; the reference is ", 0), 0u) << m.hint();
    const std::string back = ": level is left to you \xC2\xB7 the setting before the match is in B";
    EXPECT_EQ(m.hint().find(back), m.hint().size() - back.size()) << m.hint();
    for (int i = 0; i < Match::NOTE_TICKS; ++i) f.gui.matchTick();
    EXPECT_EQ(m.hint(), "");
    EXPECT_TRUE(m.canApply());
    // Not a single write went to the output level.
    for (const Call& c : f.calls) EXPECT_NE(c.id, oeq::P_OUTPUT);
}

// What APPLY writes is the fit of the learned spectra from the values the knobs had, one
// write per control that changed and nothing for the output level; a drag that is open when
// the fit ends is let finish first. (The two-set editions' halves are the X test's, through
// the plug-in.)
TEST(MatchSteps, ApplyWritesTheFitOfWhatWasLearned) {
    EditorFixture f(1200);
    f.gui.match.setRate(RATE);
    f.values[oeq::P_OUTPUT] = -3.0;
    f.values[oeq::P_LOW_GAIN] = 2.0;
    const std::vector<float> ref = darker(noise(120000, 3)), mix = noise(120000, 4);
    auto take = [&](auto a, auto b, size_t n) { f.gui.learnFeed(a, b, n); };
    clickStep(f, Match::LEARN_REFERENCE);
    play(take, ref, mix);  // the second half is not one set's: it must not count
    clickStep(f, Match::LEARN_MIX);  // ends the reference
    play(take, mix, ref);
    clickStep(f, Match::LEARN_MIX);

    // The same long-term spectra, made here.
    oeq::MatchRequest request;
    std::copy(f.values, f.values + oeq::MAX_PARAMS, request.values);
    for (const std::vector<float>* x : {&ref, &mix}) {
        oeq::Spectrum s(RATE, oeq::Spectrum::Mode::Average);
        s.push(x->data(), x->size());
        (x == &ref ? request.reference[0] : request.mix[0]) = oeq::bandLevels(s);
    }
    const oeq::MatchResult want = oeq::matchTone(request);
    double before[oeq::MAX_PARAMS];
    std::copy(f.values, f.values + oeq::MAX_PARAMS, before);

    f.calls.clear();
    clickStep(f, Match::APPLY);
    f.gui.dragKnob = 2;  // MID 1 GAIN held by the user
    for (int i = 0; i < 3000 && !f.gui.match.fitWaiting(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(f.gui.match.fitWaiting());
    EXPECT_FALSE(f.gui.matchTick());
    EXPECT_TRUE(f.calls.empty()) << "nothing while the drag lasts";
    f.gui.dragKnob = -1;
    ASSERT_TRUE(ticksUntilApplied(f.gui));

    std::vector<Call> expected;
    for (int id = 0; id < oeq::PARAM_COUNT; ++id)
        if (want.values[id] != before[id] && id != oeq::P_OUTPUT) expected.push_back({"set", id, want.values[id]});
    EXPECT_EQ(f.calls, expected);
    EXPECT_GE(expected.size(), 4u) << "a fit that moves something";
    EXPECT_EQ(f.values[oeq::P_OUTPUT], -3.0);

    // The level the fit leaves alone, by how much and which way.
    char level[64];
    std::snprintf(level, sizeof level, "%.1f dB %s", std::fabs(want.levelDb), want.levelDb > 0 ? "louder" : "quieter");
    EXPECT_EQ(f.gui.match.hint(), std::string("MATCH applied; the reference is ") + level +
                                      ": level is left to you \xC2\xB7 the setting before the match is in B");

    // The way back: what the fit replaced went to B first, so that a click on B brings it back,
    // one write per control the fit moved.
    ASSERT_EQ(f.keptWrites.size(), 1u);
    EXPECT_EQ(f.kept.heard, oeq::SLOT_A);
    for (int id = 0; id < oeq::PARAM_COUNT; ++id) EXPECT_EQ(f.kept.values[id], before[id]) << id;
    f.calls.clear();
    ASSERT_TRUE(f.gui.hearSlot(oeq::SLOT_B));
    EXPECT_EQ(f.calls.size(), expected.size());
    for (int id = 0; id < oeq::PARAM_COUNT; ++id) EXPECT_EQ(f.values[id], before[id]) << id;
}

// The learned bands are cut at the rate they were taken at: a new rate starts a lit step
// again, and leaves a learned one as it is.
TEST(MatchSteps, NewRateStartsTheLitStepAgain) {
    Match m;
    m.setRate(RATE);
    const std::vector<float> x = noise(48000, 7);
    m.press(Match::LEARN_REFERENCE, oeq::STEREO_EDITION, nullptr);
    m.take(x.data(), nullptr, x.size());
    m.press(Match::LEARN_MIX, oeq::STEREO_EDITION, nullptr);
    m.take(x.data(), nullptr, x.size());
    ASSERT_TRUE(m.heard(Match::LEARN_MIX));
    m.setRate(96000);
    EXPECT_EQ(m.lit(), Match::LEARN_MIX);
    EXPECT_FALSE(m.heard(Match::LEARN_MIX));
    EXPECT_TRUE(m.heard(Match::LEARN_REFERENCE));
}

struct Rgb {
    int r, g, b;
};

// Graph units at width 1200, where one strip unit is one pixel.
Rgb graphAt(cairo_surface_t* s, const EditorFixture& f, double x, double y) {
    const int px = static_cast<int>(x), py = static_cast<int>(f.stripY(y + 150));
    uint32_t v;
    std::memcpy(&v, cairo_image_surface_get_data(s) + py * cairo_image_surface_get_stride(s) + 4 * px, 4);
    return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
}

// While the reference is learned from a 1 kHz tone, its step is lit amber and its line stands
// at the tone's level on the spectrum's scale, in violet with one control set and in the
// first set's blue for the mid; APPLY stays grey.
TEST(MatchControl, LitStepAndLearnedLineWhereTheToneIs) {
    struct Row {
        const oeq::Edition* edition;
        Rgb line;
    };
    for (const Row& r : {Row{&oeq::STEREO_EDITION, {196, 150, 255}}, Row{&oeq::MS_EDITION, {77, 163, 255}}}) {
        SCOPED_TRACE(r.edition->key);
        EditorFixture f(1200, *r.edition);
        f.gui.curves = [](std::vector<double>& n, std::vector<double>& fl) { n.assign(160, 0.0), fl.assign(160, 0.0); };
        f.gui.match.setRate(RATE);
        std::vector<float> tone(48000), silence(48000, 0.0f);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 1000.0 * i / RATE));
        clickStep(f, Match::LEARN_REFERENCE);
        play([&](auto a, auto b, size_t n) { f.gui.learnFeed(a, b, n); }, tone, silence);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, f.gui.width, f.gui.height);
        cairo_t* cr = cairo_create(s);
        f.gui.drawTo(cr);
        cairo_destroy(cr);
        cairo_surface_flush(s);

        auto stripAt = [&](double x, double y) { return graphAt(s, f, x, y - 150); };
        const oeqgui::StripRect& first = oeqgui::MATCH_STEP_AREA[0];
        const Rgb lit = stripAt(first.x0 + 5, 41), apply = stripAt(oeqgui::MATCH_STEP_AREA[2].x0 + 6, first.y0 + 4);
        EXPECT_EQ(lit.r, 242);
        EXPECT_EQ(lit.g, 193);
        EXPECT_LT(apply.r, 100) << "APPLY is grey";
        // The line's peak: -6 dBFS at 1 kHz, where the tilt is 0. The dotted line's dots lie
        // somewhere along the peak's top: look a little around it.
        const double x = 58 + 1124 * std::log(1000.0 / 20.0) / std::log(1000.0), y = 36 + 6 * 224 / 90.0;
        int hits = 0;
        for (double dx = -8; dx <= 8; ++dx)
            for (double dy = -4; dy <= 4; ++dy) {
                const Rgb c = graphAt(s, f, x + dx, y + dy);
                hits += std::abs(c.r - r.line.r) < 40 && std::abs(c.g - r.line.g) < 40 && std::abs(c.b - r.line.b) < 40;
            }
        EXPECT_GT(hits, 3);
        cairo_surface_destroy(s);
        f.gui.match.press(Match::LEARN_REFERENCE, *r.edition, nullptr);
    }
}

}  // namespace
