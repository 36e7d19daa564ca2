// The panel model and pointer input: which parameter a knob, button or switch
// writes, with which value, inside which gestures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "editor_fixture.h"
#include "gui/layout.h"
#include "gui/prefs.h"
#include "tests/support/private_config.h"

using oeqgui::Gui;
using Call = EditorFixture::Call;

TEST(PanelModel, SetKnobQuantisesClampsAndSnapsGainsToTheDetent) {
    struct Row {
        int knob;
        double pos;
        int id;
        double stored;
    };
    const Row rows[] = {
        {0, 4.86, 0, 0.0},    {0, 5.14, 0, 0.0},    {0, 4.8, 0, -0.2},  {0, 5.2, 0, 0.2},
        {10, 0.0, 11, -5.0},  {1, 10.0, 2, 5.0},    {0, -3.0, 0, -5.0}, {0, NAN, 0, 5.0},
        {2, 3.14159, 3, 3.14}, {3, 7.777, 4, 7.78}, {9, 12.0, 10, 10.0},
        {51, 5.05, 15, 0.0},  {51, 5.0625, 15, 0.5}, {51, 0.0, 15, -24.0}, {51, 10.0, 15, 24.0},
        {51, 2.3, 15, -13.0},
        // A position that is not a number must still store a value, and every writer of the
        // store follows the one clamping rule, which puts NaN at the top: for the output level
        // that is +24 dB, the loudest setting. It is pinned here so that a change to the rule
        // is a deliberate one; no pointer or host input reaches this with NaN.
        {51, NAN, 15, 24.0},
    };
    for (const Row& r : rows) {
        EditorFixture f;
        f.values[r.id] = 1.0;  // off the target, so the write is visible
        f.gui.setKnob(r.knob, r.pos);
        ASSERT_EQ(f.calls.size(), 1u) << r.knob << " @ " << r.pos;
        EXPECT_EQ(f.calls[0].id, r.id);
        EXPECT_NEAR(f.calls[0].value, r.stored, 1e-12) << r.knob << " @ " << r.pos;
        if (r.id == oeq::P_OUTPUT) {
            EXPECT_EQ(std::fmod(f.calls[0].value * 2.0, 1.0), 0.0);
        }
    }
}

TEST(PanelModel, RangeSwitchStepsWithoutWrapping) {
    struct Row {
        double stored;
        int step;
        double written;
    };
    const Row rows[] = {{0, -1, 0}, {2, +1, 2}, {1, 0, 2}, {1, -1, 0}, {0, +1, 1}, {7, -1, 1}, {-3, +1, 1}, {1.4, +1, 2}};
    for (const Row& r : rows) {
        EditorFixture f;
        f.values[oeq::P_RANGE] = r.stored;
        f.gui.moveSwitch(r.step);
        ASSERT_EQ(f.calls.size(), 1u);
        EXPECT_EQ(f.calls[0], (Call{"set", oeq::P_RANGE, r.written})) << r.stored << " " << r.step;
    }
}

TEST(PanelModel, HitTestsUseTheCaptureAreas) {
    struct Row {
        int width;
        double x, y;  // window pixels
        int knob, button;
    };
    EditorFixture f2000(2000);
    const double outY = f2000.stripY(72);
    const Row rows[] = {
        {2000, 228 - 39, 140, 0, -1},
        {2000, 228 - 39.01, 140, -1, -1},
        {2000, 1520, 140 - 39, 10, -1},
        {2000, f2000.stripX(1130) + 32 * 2000 / 1200.0, outY, 51, -1},
        {2000, f2000.stripX(1130) + 32.01 * 2000 / 1200.0, outY, -1, -1},
        {1400, 656 * 0.7, 140 * 0.7, 3, -1},
        {2000, 294 + 27, 150 + 17, -1, 40},
        {2000, 294 + 27.01, 150, -1, 41},  // inside "100"'s margin instead
        {2000, 321, 150, -1, 40},           // the shared edge belongs to the first button
        {2000, 1652, 150, -1, 42},
        {2000, 1600, 150, -1, 43},
        {2000, 1772, 166, -1, 44},
        {2000, 1772 + 14, 104, -1, 44},
        {2000, 1772 + 14.01, 104, -1, -1},
        {2000, 1900, 100, -1, -1},
    };
    for (const Row& r : rows) {
        EditorFixture f(r.width);
        EXPECT_EQ(f.gui.hitKnob(r.x, r.y), r.knob) << r.x << "," << r.y;
        EXPECT_EQ(f.gui.hitBtn(r.x, r.y), r.button) << r.x << "," << r.y;
    }
}

TEST(PanelModel, KnobTexts) {
    struct Row {
        int knob;
        double value;
        double range;
        const char* text;
    };
    const Row rows[] = {
        {0, 0, 1, "LOW GAIN  +0.0 dB  (knob +0.00, range +/-12 dB)"},
        {10, 5, 1, "HIGH GAIN  +12.0 dB  (knob +5.00, range +/-12 dB)"},
        {1, -5, 2, "MID 1 GAIN  -20.0 dB  (knob -5.00, range +/-20 dB)"},
        {7, 5, 0, "MID 3 GAIN  +6.0 dB  (knob +5.00, range +/-6 dB)"},
        {3, 5, 1, "MID 1 FREQ  123 Hz"},
        {6, 5, 1, "MID 2 FREQ  391 Hz"},
        {9, 5, 1, "MID 3 FREQ  1.53 kHz"},
        {2, 0, 1, "MID 1 Q 0.18 (5.00 oct)  (left = broad, right = narrow)"},
        {5, 5, 1, "MID 2 Q 0.89 (1.55 oct)  (left = broad, right = narrow)"},
        {8, 10, 1, "MID 3 Q 4.32 (0.33 oct)  (left = broad, right = narrow)"},
    };
    for (const Row& r : rows) {
        EditorFixture f;
        f.values[oeqgui::KPARAM[r.knob]] = r.value;
        f.values[oeq::P_RANGE] = r.range;
        char buf[160];
        f.gui.knobText(r.knob, buf, sizeof buf);
        EXPECT_STREQ(buf, r.text);
    }
    EditorFixture f;
    char small[9];
    f.gui.knobText(0, small, sizeof small);
    EXPECT_STREQ(small, "LOW GAIN");
}

TEST(PanelModel, LayoutDependsOnTheWidthAlone) {
    EditorFixture f(1400);
    EXPECT_DOUBLE_EQ(f.gui.panelScale(), 0.7);
    EXPECT_NEAR(f.gui.stripScale(), 1.1667, 1e-4);
    EXPECT_DOUBLE_EQ(f.stripY(0), 168.0);
    EXPECT_DOUBLE_EQ(f.stripY(450), 693.0);
}

// Pointer input --------------------------------------------------------------

TEST(PointerInput, DoubleClickCentresTheKnobInOneGesture) {
    struct Row {
        int second;          // knob index of the second press
        unsigned long gapMs;
        bool doubleClick;
    };
    const Row rows[] = {{2, 300, true}, {2, 349, true}, {2, 400, false}, {5, 300, false}};
    for (const Row& r : rows) {
        EditorFixture f(2000);
        f.values[3] = 2.0;
        f.values[6] = 2.0;
        const auto at = [&](int k) { return std::make_pair(OEQKNOB[k].x, OEQKNOB[k].y); };
        f.gui.onPress(at(2).first, at(2).second, 10000);
        f.gui.onRelease(0);
        f.calls.clear();
        EXPECT_TRUE(f.gui.onPress(at(r.second).first, at(r.second).second, 10000 + r.gapMs));
        const int id = oeqgui::KPARAM[r.second];
        if (r.doubleClick) {
            EXPECT_EQ(f.calls, (std::vector<Call>{{"set", id, 5.0}})) << r.gapMs;
            EXPECT_EQ(f.gui.dragKnob, -1);
        } else {
            EXPECT_EQ(f.calls, (std::vector<Call>{{"begin", id, 0.0}})) << r.gapMs;
            EXPECT_EQ(f.gui.dragKnob, r.second);
            EXPECT_EQ(f.values[id], 2.0);
        }
        EXPECT_TRUE(f.gui.tipShown);
        EXPECT_EQ(f.gui.lastClickKnob, r.second);
    }
}

TEST(PointerInput, DragTravelIsTheSameAtAnyWidth) {
    struct Row {
        int width;
        int item;
        double pixelsForFullTravel;
    };
    const Row rows[] = {{2000, 2, 250}, {1000, 2, 125}, {1200, 51, 200}, {2400, 51, 400}};
    for (const Row& r : rows) {
        EditorFixture f(r.width);
        const int id = r.item == 51 ? oeq::P_OUTPUT : oeqgui::KPARAM[r.item];
        f.values[id] = r.item == 51 ? -24.0 : 0.0;
        const double x = r.item == 51 ? f.stripX(1130) : f.px(OEQKNOB[r.item].x);
        const double y = r.item == 51 ? f.stripY(72) : f.px(OEQKNOB[r.item].y);
        f.gui.onPress(x, y, 1000);
        EXPECT_TRUE(f.gui.onMotion(x, y - r.pixelsForFullTravel / 2));
        EXPECT_NEAR(f.values[id], r.item == 51 ? 0.0 : 5.0, 1e-9) << r.width;
        f.gui.onMotion(x + 500, y - r.pixelsForFullTravel);  // sideways motion does not matter
        EXPECT_EQ(f.values[id], oeq::PD[id].max) << r.width;
        f.gui.onMotion(x, y + 3000);
        EXPECT_EQ(f.values[id], oeq::PD[id].min) << r.width;
        EXPECT_TRUE(f.gui.onRelease(0));
        ASSERT_GE(f.calls.size(), 4u);
        EXPECT_EQ(f.calls.front(), (Call{"begin", id, 0.0}));
        EXPECT_EQ(f.calls.back(), (Call{"end", id, 0.0}));
        for (size_t i = 1; i + 1 < f.calls.size(); ++i) EXPECT_EQ(f.calls[i].what, "set");
        EXPECT_EQ(f.gui.dragKnob, -1);
    }
}

TEST(PointerInput, ButtonsFlipTheirSelectorBitAndEqOnToggles) {
    struct Row {
        int id;
        double before;
        double x, y;  // panel units
        double after;
    };
    const Row rows[] = {
        {oeq::P_LOW_FREQ, 0, 294, 150, 1}, {oeq::P_LOW_FREQ, 0, 348, 150, 2},   {oeq::P_LOW_FREQ, 3, 348, 150, 1},
        {oeq::P_LOW_FREQ, 1, 294, 150, 0}, {oeq::P_HIGH_FREQ, 0, 1652, 150, 1}, {oeq::P_HIGH_FREQ, 1, 1600, 150, 3},
        {oeq::P_EQ_ON, 1, 1772, 166, 0},   {oeq::P_EQ_ON, 0, 1772, 166, 1},     {oeq::P_EQ_ON, 0, 1772, 104, 1},
    };
    for (const Row& r : rows) {
        EditorFixture f(2000);
        f.values[r.id] = r.before;
        EXPECT_TRUE(f.gui.onPress(r.x, r.y, 0));
        ASSERT_EQ(f.calls.size(), 1u) << r.x << "," << r.y;
        EXPECT_EQ(f.calls[0].id, r.id) << r.x << "," << r.y;
        EXPECT_NEAR(f.calls[0].value, r.after, 1e-12) << r.x << "," << r.y;
    }
}

TEST(PointerInput, RangeSwitchClicksAndTheWheel) {
    struct Row {
        bool wheel, up;
        double sx, sy;  // strip units
        double range;   // after, from 1
    };
    const Row rows[] = {
        {false, false, 70, 60, 0}, {false, false, 70, 100, 2},  // the upper half moves up
        {true, true, 70, 100, 0},  {true, false, 70, 60, 2},
        {true, true, 600, 100, 1},                                // elsewhere: nothing
    };
    for (const Row& r : rows) {
        EditorFixture f(1200);
        const double x = f.stripX(r.sx), y = f.stripY(r.sy);
        const bool repaint = r.wheel ? f.gui.onWheel(r.up, x, y) : f.gui.onPress(x, y, 0);
        EXPECT_TRUE(repaint);
        EXPECT_EQ(f.values[oeq::P_RANGE], r.range) << r.sx << "," << r.sy;
    }
    EditorFixture f(2000);
    f.gui.onWheel(true, 552, 140);
    EXPECT_NEAR(f.values[3], 5.2, 1e-12);
    f.gui.onWheel(false, 552, 140);
    f.gui.onWheel(false, 552, 140);
    EXPECT_NEAR(f.values[3], 4.8, 1e-12);
    EXPECT_EQ(f.gui.dragKnob, -1);
    EditorFixture nothing(2000);
    EXPECT_FALSE(nothing.gui.onPress(1900, 60, 0));  // the note block does nothing
    EXPECT_TRUE(nothing.calls.empty());
}

TEST(PointerInput, HoverLeaveAndReleaseOutsideADrag) {
    EditorFixture f(2000);
    EXPECT_TRUE(f.gui.onMotion(228, 140));
    EXPECT_EQ(f.gui.hover, 0);
    EXPECT_TRUE(f.gui.tipShown);
    EXPECT_FALSE(f.gui.onMotion(230, 141));  // same item: no repaint
    EXPECT_TRUE(f.gui.onMotion(1772, 104));
    EXPECT_EQ(f.gui.hover, 44);
    EXPECT_TRUE(f.gui.onMotion(1900, 60));
    EXPECT_EQ(f.gui.hover, -1);
    EXPECT_FALSE(f.gui.tipShown);
    EXPECT_FALSE(f.gui.onRelease(0));  // no drag: nothing to end, nothing to paint
    EXPECT_FALSE(f.gui.onLeave());

    // Leaving while dragging keeps the drag and its description; the release ends it
    // wherever the pointer is.
    f.gui.onMotion(228, 140);
    f.gui.onPress(228, 140, 0);
    EXPECT_TRUE(f.gui.onLeave());
    EXPECT_EQ(f.gui.hover, -1);
    EXPECT_TRUE(f.gui.tipShown);
    EXPECT_EQ(f.gui.dragKnob, 0);
    EXPECT_TRUE(f.gui.onRelease(0));
    EXPECT_EQ(f.calls, (std::vector<Call>{{"begin", 0, 0.0}, {"end", 0, 0.0}}));
}

TEST(PointerInput, BandListSwitchFlipsAndSavesThePreference) {
    oeqtest::PrivateConfig config("prefs");
    const std::string dir = config.dir;
    vmw::prefsResetForTest();
    EditorFixture f(1200);
    const bool before = vmw::prefs()->bands;
    const oeqgui::StripRect& r = oeqgui::BAND_LIST_SWITCH_AREA;
    EXPECT_TRUE(f.gui.onPress(f.stripX(0.5 * (r.x0 + r.x1)), f.stripY(16), 0));
    EXPECT_EQ(vmw::prefs()->bands, !before);
    std::ifstream in(std::string(dir) + "/velmora/ui.conf");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), before ? "tips=1\nbands=0\n" : "tips=1\nbands=1\n");
    EXPECT_TRUE(f.calls.empty());
    vmw::prefsResetForTest();
}

// LINEAR, the phase mode's key: there and hit only where the format's glue offers the mode; a
// click chooses the other mode, no parameter moves, the frame's key follows the mode and its
// latency, and the description says what the mode costs.
TEST(PointerInput, LinearKeyChoosesTheOtherMode) {
    EditorFixture f(1200);
    const oeqgui::StripRect& r = oeqgui::KEY_AREA[0][oeqgui::KEY_LINEAR];
    const double x = f.stripX(0.5 * (r.x0 + r.x1)), y = f.stripY(0.5 * (r.y0 + r.y1));
    EXPECT_FALSE(f.gui.hasPhase());
    EXPECT_EQ(f.gui.hitStripItem(x, y), oeqgui::ITEM_NONE);
    EXPECT_FALSE(f.gui.onPress(x, y, 0));
    oeq::Phase mode = oeq::Phase::Analog;
    std::vector<oeq::Phase> chosen;
    f.gui.getPhase = [&] { return mode; };
    f.gui.setPhase = [&](oeq::Phase p) {
        chosen.push_back(p);
        mode = p;
    };
    f.gui.linearLatency = [] { return 0.21; };
    char analog[512], linear[512];
    f.gui.changeKey(analog, sizeof analog);
    EXPECT_TRUE(f.gui.onPress(x, y, 0));
    f.gui.changeKey(linear, sizeof linear);
    EXPECT_TRUE(f.gui.onPress(x, y, 1000));
    EXPECT_EQ(chosen, (std::vector<oeq::Phase>{oeq::Phase::Linear, oeq::Phase::Analog}));
    EXPECT_STRNE(analog, linear);
    EXPECT_TRUE(f.calls.empty());
    char line[200];
    ASSERT_TRUE(f.gui.describeStripItem(oeqgui::ITEM_KEY0 + oeqgui::KEY_LINEAR, line, sizeof line));
    EXPECT_NE(std::string(line).find("210 ms of latency"), std::string::npos) << line;
}

TEST(PointerInput, ChangeKeyCoversValuesInteractionWidthAndStatus) {
    EditorFixture f(1400);
    char key[512];
    f.gui.changeKey(key, sizeof key);
    // A new editor's status line says what MATCH does.
    EXPECT_STREQ(key, "0|0|0|5|5|0|5|5|0|5|5|0|0|1|1|0|-1|-1|0|1400|K10000|"
                      "MATCH gives your mix the tone of a reference: click LEARN REF to start");
    f.gui.match.skipIntro();
    f.values[oeq::P_OUTPUT] = -3.5;
    f.gui.hover = 51;
    f.gui.tipShown = true;
    f.gui.statusText = [] { return std::string(600, 'x'); };
    f.gui.changeKey(key, sizeof key);
    EXPECT_EQ(std::strncmp(key, "0|0|0|5|5|0|5|5|0|5|5|0|0|1|1|-3.5|-1|51|1|1400|K10000|xxx", 55), 0) << key;
    EXPECT_EQ(std::strlen(key), 511u);
    // The keys beside MATCH: B heard and differing, COMPARE on, MATCH LEVEL possible.
    f.kept = f.keptDefaults(oeq::SLOT_B);
    f.gui.pressCompare(0);
    f.gui.loudnessChange = [] { return 1.0; };
    f.gui.changeKey(key, sizeof key);
    EXPECT_NE(std::strstr(key, "|1400|K11111|"), nullptr) << key;
}

// Two fronts -----------------------------------------------------------------

// The lower front is the upper one's layout 240 panel units down, on the second set: every
// item there has its own code and writes the second set's id. A one-front editor has nothing
// there.
TEST(TwoFronts, LowerFrontItemsWriteTheSecondSet) {
    enum Act { WHEEL, CLICK, NONE };
    struct Row {
        const oeq::Edition* edition;
        double x, y;  // panel units from the top of the window
        int item;
        Act act;
        int id;
        double after;  // from the default
    };
    const oeq::Edition* ms = &oeq::MS_EDITION;
    const oeq::Edition* lr = &oeq::LR_EDITION;
    const Row rows[] = {
        {ms, 228, 140, 0, WHEEL, 0, 0.2},                 // the upper front is the first set's
        {ms, 228, 380, 100, WHEEL, 16, 0.2},              // LOW GAIN
        {ms, 1376, 380 + 39, 109, WHEEL, 26, 5.2},        // MID 3 FREQ at its capture edge
        {lr, 912, 380, 105, WHEEL, 22, 5.2},              // MID 2 Q
        {ms, 294, 390, 140, CLICK, 17, 1},                // "60"
        {ms, 1600, 390, 143, CLICK, 28, 2},               // "8k"
        {lr, 1772, 406, 144, CLICK, 29, 0},               // EQ ON button
        {ms, 1772, 344, 144, CLICK, 29, 0},               // EQ ON lamp
        {ms, 228, 260, -1, NONE, -1, 0},                  // between the fronts
    };
    for (const Row& r : rows) {
        EditorFixture f(2000, *r.edition);
        const int knob = f.gui.hitKnob(r.x, r.y), button = f.gui.hitBtn(r.x, r.y);
        EXPECT_EQ(knob >= 0 ? knob : button, r.item) << r.x << "," << r.y;
        if (r.act == WHEEL) f.gui.onWheel(true, r.x, r.y);
        if (r.act == CLICK) f.gui.onPress(r.x, r.y, 0);
        if (r.act == NONE) {
            EXPECT_FALSE(f.gui.onPress(r.x, r.y, 0));
            EXPECT_TRUE(f.calls.empty());
            continue;
        }
        ASSERT_EQ(f.calls.size(), 1u) << r.x << "," << r.y;
        EXPECT_EQ(f.calls[0].id, r.id) << r.x << "," << r.y;
        EXPECT_NEAR(f.calls[0].value, r.after, 1e-12) << r.x << "," << r.y;
    }
}

TEST(TwoFronts, DragOnTheLowerFrontIsOneGestureOnTheSecondSet) {
    EditorFixture f(2000, oeq::MS_EDITION);
    const double x = f.px(OEQKNOB[3].x), y = f.panelY(OEQKNOB[3].y, 1);  // MID 1 FREQ
    f.gui.onPress(x, y, 1000);
    EXPECT_EQ(f.gui.dragKnob, 103);
    EXPECT_TRUE(f.gui.onMotion(x, y - 125));  // half the travel
    EXPECT_TRUE(f.gui.onRelease(0));
    EXPECT_EQ(f.calls, (std::vector<Call>{{"begin", 20, 0.0}, {"set", 20, 10.0}, {"end", 20, 0.0}}));
    EXPECT_EQ(f.values[4], 5.0);  // the first set's MID 1 FREQ did not move

    // A double click centres the lower knob, in one write; the description says whose it is.
    f.calls.clear();
    f.gui.onPress(x, y, 1200);
    EXPECT_EQ(f.calls, (std::vector<Call>{{"set", 20, 5.0}}));
    f.gui.onMotion(x, y);
    char text[160];
    f.gui.describe(text, sizeof text);
    EXPECT_STREQ(text, "SIDE: MID 1 FREQ  123 Hz");
}

// LISTEN is a switch like the range switch, LISTEN_SWITCH_SHIFT further right; only the
// editions with two sets have it.
TEST(TwoFronts, ListenSwitchClicksAndTheWheel) {
    struct Row {
        const oeq::Edition* edition;
        bool wheel, up;
        double sy;
        double before, after;  // -1: no write
    };
    const Row rows[] = {
        {&oeq::MS_EDITION, false, false, 60, 1, 0},  {&oeq::MS_EDITION, false, false, 100, 1, 2},
        {&oeq::LR_EDITION, false, false, 100, 2, 2}, {&oeq::LR_EDITION, true, true, 100, 0, 0},
        {&oeq::MS_EDITION, true, false, 60, 0, 1},   {&oeq::STEREO_EDITION, false, false, 100, -1, -1},
    };
    for (const Row& r : rows) {
        EditorFixture f(1200, *r.edition);
        if (r.before >= 0) f.values[oeq::P_LISTEN] = r.before;
        const double x = f.stripX(oeqgui::LISTEN_SWITCH_AREA.x0 + 30), y = f.stripY(r.sy);
        if (r.wheel)
            f.gui.onWheel(r.up, x, y);
        else
            f.gui.onPress(x, y, 0);
        if (r.after < 0) {
            EXPECT_TRUE(f.calls.empty());
            continue;
        }
        // Every move is one write, which the editor's host wraps in a gesture of its own;
        // a switch at its end writes the value it already has, which the host drops.
        EXPECT_EQ(f.calls, (std::vector<Call>{{"set", oeq::P_LISTEN, r.after}})) << r.sy << " " << r.before;
        EXPECT_EQ(f.values[oeq::P_RANGE], 1);  // the range switch left alone
    }
}

TEST(TwoFronts, ChangeKeyCoversEveryValueOfTheEdition) {
    EditorFixture f(1400, oeq::MS_EDITION);
    char before[512], after[512];
    f.gui.changeKey(before, sizeof before);
    for (int id : {16, 29, 30}) {  // S Low: Gain, S EQ on, Listen
        f.values[id] += 1;
        f.gui.changeKey(after, sizeof after);
        EXPECT_STRNE(before, after) << id;
        f.values[id] -= 1;
    }
}
