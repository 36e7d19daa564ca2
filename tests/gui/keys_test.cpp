// The keys beside MATCH without X or a host: A/B and COPY move whole settings, COMPARE is
// held or latched, MATCH LEVEL moves the output level once; a click on a LISTEN label selects
// that position; every key and MATCH step describes itself; and none of them stands on
// anything else of the control row.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "gui/layout.h"
#include "gui/prefs.h"
#include "gui/status.h"

namespace {

using oeqgui::Gui;
using Call = EditorFixture::Call;

// A press and release at the centre of a key.
void clickKey(EditorFixture& f, int key, unsigned long downMs = 1000, unsigned long upMs = 1050) {
    const oeqgui::StripRect& r = oeqgui::KEY_AREA[f.edition.sets - 1][key];
    const double x = f.stripX(0.5 * (r.x0 + r.x1)), y = f.stripY(0.5 * (r.y0 + r.y1));
    f.gui.onPress(x, y, downMs);
    f.gui.onRelease(upMs);
}

// Switching to the slot not heard writes every control that differs, once, in id order, and
// nothing else; the setting heard until then is kept first. Switching back restores it bit for
// bit. A drag that holds a gesture open, an unknown kept setting, or a click on the slot heard
// change nothing.
TEST(AbKeys, SwitchingWritesEachChangedControlOnce) {
    for (const oeq::Edition* e : {&oeq::STEREO_EDITION, &oeq::MS_EDITION}) {
        SCOPED_TRACE(e->key);
        EditorFixture f(1400, *e);
        f.kept = f.keptDefaults();  // B: the defaults
        // A: a few controls away from the defaults B holds.
        const std::vector<std::pair<int, double>> a = {{0, 2.5}, {4, 0.10000000000000001}, {oeq::P_OUTPUT, -3}};
        for (auto [id, v] : a) f.values[id] = v;
        if (e->sets == 2) f.values[oeq::P_LISTEN] = 2;
        double heardA[oeq::MAX_PARAMS];
        std::copy(f.values, f.values + oeq::MAX_PARAMS, heardA);

        clickKey(f, oeqgui::KEY_A);
        EXPECT_TRUE(f.calls.empty() && f.keptWrites.empty()) << "A is heard already";

        f.keptKnown = false;
        clickKey(f, oeqgui::KEY_B);
        EXPECT_TRUE(f.calls.empty() && f.keptWrites.empty()) << "nothing known to switch to";
        f.keptKnown = true;

        f.gui.dragKnob = 3;
        EXPECT_FALSE(f.gui.hearSlot(oeq::SLOT_B));
        f.gui.dragKnob = -1;

        clickKey(f, oeqgui::KEY_B);
        std::vector<Call> want;
        for (int id = 0; id < e->paramCount; ++id)
            if (heardA[id] != e->params[id].def) want.push_back({"set", id, e->params[id].def});
        EXPECT_EQ(f.calls, want);
        ASSERT_EQ(f.keptWrites.size(), 1u);
        EXPECT_EQ(f.kept.heard, oeq::SLOT_B);
        for (int id = 0; id < e->paramCount; ++id) EXPECT_EQ(f.kept.values[id], heardA[id]) << id;

        f.calls.clear();
        clickKey(f, oeqgui::KEY_A);
        EXPECT_EQ(f.kept.heard, oeq::SLOT_A);
        for (int id = 0; id < e->paramCount; ++id) {
            EXPECT_EQ(std::memcmp(&f.values[id], &heardA[id], sizeof(double)), 0) << id;
            EXPECT_EQ(f.kept.values[id], e->params[id].def) << id;
        }
        EXPECT_EQ(f.calls.size(), want.size());
    }
}

// While A = B the kept setting is the heard one, whatever that becomes; a click on the other
// slot parts them without a host edit: the setting heard until then stays in its slot while
// the other is changed, and comes back with a click.
TEST(AbKeys, TheFirstSwitchPartsTheTwo) {
    EditorFixture f(1400);
    ASSERT_TRUE(f.kept.same);
    f.values[5] = 3;  // the host or the user, before any A/B
    clickKey(f, oeqgui::KEY_B);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_FALSE(f.kept.same);
    EXPECT_EQ(f.kept.heard, oeq::SLOT_B);
    EXPECT_EQ(f.kept.values[5], 3);
    f.gui.setKnob(4, 2.0);  // B changed: MID 2 GAIN
    clickKey(f, oeqgui::KEY_A);
    EXPECT_EQ(f.values[5], 3);
    EXPECT_EQ(f.calls.back(), (Call{"set", 5, 3}));
    EXPECT_EQ(f.kept.values[5], -3);
}

// COPY makes the kept setting the heard one and touches no parameter; the status line says
// which way it copied.
TEST(AbKeys, CopyMakesBothTheSettingHeard) {
    EditorFixture f(1400);
    f.kept = f.keptDefaults(oeq::SLOT_B);
    f.values[2] = -4;
    clickKey(f, oeqgui::KEY_COPY);
    EXPECT_TRUE(f.calls.empty());
    ASSERT_EQ(f.keptWrites.size(), 1u);
    EXPECT_EQ(f.kept.heard, oeq::SLOT_B);
    EXPECT_TRUE(oeq::keptIsHeard(f.edition, f.kept, f.values));
    // A copy, not A = B: it stays as it is when the setting heard changes on.
    EXPECT_FALSE(f.kept.same);
    f.gui.setKnob(1, 8.0);
    EXPECT_EQ(f.kept.values[2], -4);
    EXPECT_EQ(f.gui.headline(), "COPY: B copied to A; both hold the setting you hear");
    for (int i = 0; i < Gui::NOTE_TICKS + Gui::NOTE_TICKS; ++i) f.gui.tick();
    EXPECT_EQ(f.gui.headline(), "");
}

// COMPARE: a press turns it on; a release within the click time latches an unlatched key and
// unlatches a latched one, a later release ends the hold. setCompare hears each change once,
// and that it is off when a latched editor goes.
TEST(CompareKey, HeldOrLatched) {
    struct Row {
        bool latched;         // before the press
        unsigned long down, up;
        bool after;
        std::vector<bool> told;
    };
    const Row rows[] = {
        {false, 1000, 1100, true, {true}},
        {false, 1000, 1249, true, {true}},
        {false, 1000, 1250, false, {true, false}},
        {false, 1000, 4000, false, {true, false}},
        {true, 1000, 1100, false, {false}},
        {true, 1000, 4000, false, {false}},
        // X's millisecond clock wraps at 32 bits.
        {false, 0xFFFFFFF0ul, 0x40ul, true, {true}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.latched << " " << r.down << "-" << r.up);
        // Before the editor: a latched editor that goes tells it once more.
        std::vector<bool> told;
        EditorFixture f(1400);
        f.gui.setCompare = [&](bool on) { told.push_back(on); };
        if (r.latched) {
            clickKey(f, oeqgui::KEY_COMPARE, 0, 10);
            ASSERT_TRUE(f.gui.compareOn());
            told.clear();
        }
        clickKey(f, oeqgui::KEY_COMPARE, r.down, r.up);
        EXPECT_EQ(f.gui.compareOn(), r.after);
        EXPECT_EQ(told, r.told);
        EXPECT_TRUE(f.calls.empty()) << "not a parameter";
    }
    std::vector<bool> told;
    {
        EditorFixture f(1400);
        f.gui.setCompare = [&](bool on) { told.push_back(on); };
        f.gui.tick();
        EXPECT_TRUE(told.empty()) << "the format's glue turns it off as the editor opens";
        clickKey(f, oeqgui::KEY_COMPARE);
        told.clear();
    }
    EXPECT_EQ(told, std::vector<bool>{false}) << "a latched editor that goes turns it off";
}

// MATCH LEVEL takes the loudness change as shown off OUTPUT, within the knob's range, as one
// write; nothing while the change is unknown, nor again before the meters can have heard the
// last one.
TEST(MatchLevelKey, OneWriteOfOutputLessTheChange) {
    struct Row {
        double output, lu;
        std::vector<Call> calls;
    };
    const Row rows[] = {
        {-1.5, 1.26, {{"set", oeq::P_OUTPUT, -2.8}}},
        {0.0, -2.04, {{"set", oeq::P_OUTPUT, 2.0}}},
        {-23.0, 2.0, {{"set", oeq::P_OUTPUT, -24.0}}},
        {24.0, -0.5, {}},  // already at the top
        {0.0, 0.04, {}},   // shown as +0.0 LU
        {0.0, NAN, {}},
        {0.0, INFINITY, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lu);
        EditorFixture f(1400);
        f.values[oeq::P_OUTPUT] = r.output;
        f.gui.loudnessChange = [&] { return r.lu; };
        EXPECT_EQ(f.gui.canMatchLevel(), std::isfinite(r.lu));
        clickKey(f, oeqgui::KEY_MATCH_LEVEL);
        ASSERT_EQ(f.calls.size(), r.calls.size());
        for (size_t i = 0; i < r.calls.size(); ++i) {
            EXPECT_EQ(f.calls[i].id, r.calls[i].id);
            EXPECT_NEAR(f.calls[i].value, r.calls[i].value, 1e-12);
        }
        EXPECT_EQ(f.gui.headline().rfind("MATCH LEVEL: ", 0), 0u) << f.gui.headline();
    }
    EditorFixture f(1400);
    f.gui.loudnessChange = [] { return 1.0; };
    clickKey(f, oeqgui::KEY_MATCH_LEVEL);
    clickKey(f, oeqgui::KEY_MATCH_LEVEL);
    EXPECT_EQ(f.calls.size(), 1u) << "the meters have not heard the first yet";
    for (int i = 0; i < Gui::LEVEL_SETTLE_TICKS; ++i) f.gui.tick();
    clickKey(f, oeqgui::KEY_MATCH_LEVEL);
    EXPECT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.values[oeq::P_OUTPUT], -2.0);
}

// On LISTEN a click on a position's name selects it, whatever position the switch is in; the
// lever itself steps, as the range switch does.
TEST(ListenSwitch, LabelsSelectTheirPositionTheLeverSteps) {
    struct Row {
        int from;
        double x, y;  // strip units
        int to;
    };
    const double label = oeqgui::LEVER_LABEL_X + oeqgui::LISTEN_SWITCH_SHIFT + 20;
    const double lever = 70 + oeqgui::LISTEN_SWITCH_SHIFT;
    const Row rows[] = {
        {0, label, 115, 2}, {0, label, 121, 2}, {0, label, 82, 1}, {2, label, 57, 0}, {1, label, 100, 1},
        {0, label + 40, 113, 2},
        {0, lever, 110, 1}, {2, lever, 60, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.from << " @ " << r.x << "," << r.y);
        EditorFixture f(1400, oeq::MS_EDITION);
        f.values[oeq::P_LISTEN] = r.from;
        EXPECT_TRUE(f.gui.onPress(f.stripX(r.x), f.stripY(r.y), 1000));
        EXPECT_EQ(f.values[oeq::P_LISTEN], r.to);
        EXPECT_EQ(f.calls.size(), r.from == r.to ? 0u : 1u);
    }
}

// Every MATCH step and key describes itself when the pointer is over it, in the line's box, in
// both editors; texts that follow the state (which slot is heard, COMPARE, the loudness, the
// phase mode) do.
TEST(StripKeys, HoverDescribesEveryKeyWithinTheBox) {
    vmw::prefs()->tips = true;
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
    cairo_t* cr = cairo_create(probe);
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    for (const oeq::Edition* e : {&oeq::STEREO_EDITION, &oeq::MS_EDITION}) {
        EditorFixture f(1400, *e);
        f.gui.loudnessChange = [] { return -12.34; };
        oeq::Phase mode = oeq::Phase::Analog;
        f.gui.getPhase = [&mode] { return mode; };
        f.gui.setPhase = [&mode](oeq::Phase p) { mode = p; };
        f.gui.linearLatency = [] { return 0.21; };
        std::vector<std::pair<double, double>> centres;
        std::vector<int> items;
        for (int k = 0; k < oeqgui::Match::STEPS; ++k) {
            const oeqgui::StripRect& r = oeqgui::MATCH_STEP_AREA[k];
            centres.push_back({0.5 * (r.x0 + r.x1), 0.5 * (r.y0 + r.y1)});
            items.push_back(oeqgui::ITEM_MATCH_STEP0 + k);
        }
        for (int k = 0; k < oeqgui::KEY_COUNT; ++k) {
            const oeqgui::StripRect& r = oeqgui::KEY_AREA[e->sets - 1][k];
            centres.push_back({0.5 * (r.x0 + r.x1), 0.5 * (r.y0 + r.y1)});
            items.push_back(oeqgui::ITEM_KEY0 + k);
        }
        // The slots' texts in each state they have: A = B, then B different.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                f.kept = f.keptDefaults();
                f.kept.values[0] = 3;
                mode = oeq::Phase::Linear;
            }
            for (size_t i = 0; i < items.size(); ++i) {
                SCOPED_TRACE(testing::Message() << e->key << " item " << items[i]);
                f.gui.onMotion(f.stripX(centres[i].first), f.stripY(centres[i].second));
                ASSERT_EQ(f.gui.hover, items[i]);
                EXPECT_TRUE(f.gui.tipShown);
                char text[200];
                f.gui.describe(text, sizeof text);
                ASSERT_GT(std::strlen(text), 20u);
                cairo_text_extents_t ext;
                cairo_text_extents(cr, text, &ext);
                EXPECT_LE(ext.x_advance, 474) << text;
            }
        }
        f.gui.onMotion(0, f.stripY(430));
        EXPECT_EQ(f.gui.hover, -1);
        char text[200];
        const oeqgui::StripRect& b = oeqgui::KEY_AREA[e->sets - 1][oeqgui::KEY_B];
        f.gui.onMotion(f.stripX(b.x0 + 2), f.stripY(b.y0 + 2));
        f.gui.describe(text, sizeof text);
        EXPECT_STREQ(text, "B: click to hear it; A keeps the setting you hear now");
        const oeqgui::StripRect& m = oeqgui::KEY_AREA[e->sets - 1][oeqgui::KEY_MATCH_LEVEL];
        f.gui.onMotion(f.stripX(m.x0 + 2), f.stripY(m.y0 + 2));
        f.gui.describe(text, sizeof text);
        EXPECT_NE(std::strstr(text, "-12.3 LU"), nullptr) << text;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(probe);
}

// The keys stand clear of each other and of everything else the control row has, in both
// editors (the strip scales as a whole, so what holds at one width holds at all); and the
// longest note the status line shows fits between the top line's switches and its right end.
TEST(StripKeys, StandClearOfTheControlRow) {
    using oeqgui::StripRect;
    auto overlap = [](const StripRect& a, const StripRect& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    for (int sets = 1; sets <= 2; ++sets) {
        SCOPED_TRACE(sets);
        std::vector<StripRect> others = {oeqgui::MATCH_AREA,
                                         oeqgui::RANGE_SWITCH_AREA,
                                         {0, 1200, 0, 28},  // the top line: switches and status
                                         {oeqgui::OUT_X - 30, 1200, 40, 140},  // the output knob, its name and level
                                         {0, 1200, 148, 450}};  // the graph
        // The band list: one set's, or both sets' beside LISTEN.
        others.push_back(sets == 1 ? StripRect{250, 565, 32, 140} : StripRect{350, 915, 32, 140});
        if (sets == 2) others.push_back(oeqgui::LISTEN_SWITCH_AREA);
        // One set's description box, under the keys.
        if (sets == 1) others.push_back({590, 1084, 94, 122});
        const StripRect* keys = oeqgui::KEY_AREA[sets - 1];
        for (int k = 0; k < oeqgui::KEY_COUNT; ++k) {
            for (const StripRect& o : others) EXPECT_FALSE(overlap(keys[k], o)) << "key " << k << " on " << o.x0;
            for (int j = k + 1; j < oeqgui::KEY_COUNT; ++j) EXPECT_FALSE(overlap(keys[k], keys[j])) << k << " " << j;
        }
    }
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
    cairo_t* cr = cairo_create(probe);
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    for (const char* longest :
         {"MATCH applied; the reference is 12.3 dB quieter: level is left to you \xC2\xB7 the setting before the match is in B",
          "CPU 100.0 % of one core \xC2\xB7 2x internal rate \xC2\xB7 192000 Hz \xC2\xB7 idle (silent input) \xC2\xB7 EQ: -10.0 LU",
          "CPU 100.0 % of one core \xC2\xB7 linear phase 210 ms \xC2\xB7 192000 Hz \xC2\xB7 idle (silent input) \xC2\xB7 EQ: -10.0 LU"}) {
        cairo_text_extents_t ext;
        cairo_text_extents(cr, longest, &ext);
        EXPECT_LT(ext.x_advance, oeqgui::STATUS_RIGHT_X - oeqgui::ANALYSER_SWITCH_AREA.x1 - 10) << longest;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(probe);
}

// What the status line shows: MATCH's hint before a key's note, the note before MATCH's
// introduction, which stands in for the figures while the editor is new.
TEST(StripKeys, HeadlineOrder) {
    EditorFixture f(1400);
    f.gui.statusText = [] { return std::string("CPU 1.0 % of one core"); };
    bool note = false;
    EXPECT_EQ(f.gui.headline(&note).rfind("MATCH gives your mix the tone of a reference", 0), 0u);
    EXPECT_TRUE(note);
    clickKey(f, oeqgui::KEY_COPY);
    EXPECT_EQ(f.gui.headline().rfind("COPY: ", 0), 0u);
    f.gui.pressMatch(oeqgui::Match::LEARN_REFERENCE);
    EXPECT_EQ(f.gui.headline().rfind("MATCH: play the reference", 0), 0u);
    f.gui.pressMatch(oeqgui::Match::LEARN_REFERENCE);
    f.gui.match.tick();
    for (int i = 0; i < oeqgui::Match::NOTE_TICKS + Gui::NOTE_TICKS; ++i) f.gui.tick();
    EXPECT_EQ(f.gui.headline(&note), "CPU 1.0 % of one core");
    EXPECT_FALSE(note);

    EditorFixture g(1400);
    g.gui.statusText = [] { return std::string("figures"); };
    for (int i = 0; i < oeqgui::Match::INTRO_TICKS; ++i) g.gui.tick();
    EXPECT_EQ(g.gui.headline(), "figures") << "the introduction goes after a while, used or not";
}

}  // namespace
