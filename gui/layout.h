// Where everything on the editor sits. The panel picture and the live parts drawn
// over it both read these tables, so a knob can never drift off its artwork.
#pragma once

#include <cstdint>

// Panel units: the 2000 × 240 panel picture, scaled by width / 2000.
constexpr double PANEL_W = 2000.0;
constexpr double PANEL_H = 240.0;
// Strip units: the 1200 × 450 area below the panel, scaled by width / 1200.
constexpr double STRIP_W = 1200.0;
constexpr double STRIP_H = 450.0;

constexpr int KNOB_COUNT = 11;
constexpr int BUTTON_COUNT = 5;

struct KnobPlace {
    double x, y, r;  // centre and radius, panel units
};
struct ButtonPlace {
    double x, y, w, h;  // centre and size, panel units
};

// Panel knobs 0 … 10.
extern const KnobPlace OEQKNOB[KNOB_COUNT];
// Buttons 0 … 4: "60", "100", "12k", "8k", EQ ON. Table order is not left-to-right
// order: the bit a button stands for follows the table.
extern const ButtonPlace OEQBTN[BUTTON_COUNT];

namespace oeqgui {

extern const int32_t KPARAM[KNOB_COUNT];
extern const char* const KNAME[KNOB_COUNT];

// Item codes of everything clickable.
constexpr int32_t ITEM_NONE = -1;
constexpr int32_t ITEM_BUTTON0 = 40;  // 40 … 43 frequency buttons
constexpr int32_t ITEM_EQ_ON = 44;    // the EQ ON button and its lamp
constexpr int32_t ITEM_OUTPUT = 51;
// An edition with two control sets shows a front for each, the second under the first: the
// same layout drawn lower, on the second set's parameters. Its items are the first front's
// codes plus this (100 … 110 knobs, 140 … 143 buttons, 144 EQ ON); the output knob is in
// the strip and belongs to neither.
constexpr int32_t ITEM_FRONT_STRIDE = 100;
// The front an item is on, and the code the same item has on the first front.
constexpr int frontOf(int32_t item) { return item >= ITEM_FRONT_STRIDE ? 1 : 0; }
constexpr int32_t frontItem(int32_t item) { return item >= ITEM_FRONT_STRIDE ? item - ITEM_FRONT_STRIDE : item; }
constexpr int32_t itemOnFront(int32_t item, int front) { return item + front * ITEM_FRONT_STRIDE; }

// The EQ ON lamp, panel units.
constexpr double LED_X = 1772.0, LED_Y = 104.0, LED_HIT_R = 14.0;
// The output knob, strip units.
constexpr double OUT_X = 1130.0, OUT_Y = 72.0;
// Capture radii: larger than what is drawn, so a knob is easy to grab.
constexpr double KNOB_HIT_R = 39.0;
constexpr double OUT_HIT_R = 32.0;
// Margin of a button's hit rectangle beyond its face, panel units.
constexpr double BUTTON_HIT_MARGIN = 3.0;

// Strip rectangles the pump tests itself.
struct StripRect {
    double x0, x1, y0, y1;
    bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
constexpr StripRect RANGE_SWITCH_AREA{38, 166, 26, 148};
// The top line's preference switches, right after the version, so that the status line has the
// rest of the line for the longest note it shows.
constexpr StripRect BAND_LIST_SWITCH_AREA{166, 283, 5, 27};
// Beside it, drawn and hit the same way.
constexpr StripRect ANALYSER_SWITCH_AREA{306, 423, 5, 27};
// The status line ends here, right-aligned; it never reaches left of the switches.
constexpr double STATUS_RIGHT_X = 1184;
// The MATCH control: its name, then its three steps left to right (learn the reference, learn
// the mix, apply), under the status line at the right of the control row, where the band list
// of two control sets leaves room beside its column heads and the description line of one
// set's editor starts below it.
constexpr double MATCH_LABEL_X = 746, MATCH_LABEL_Y = 45;
constexpr StripRect MATCH_STEP_AREA[3] = {{802, 894, 30, 52}, {900, 992, 30, 52}, {998, 1090, 30, 52}};
// All of it, name and steps.
constexpr StripRect MATCH_AREA{MATCH_LABEL_X - 2, MATCH_STEP_AREA[2].x1 + 2, MATCH_STEP_AREA[0].y0 - 2,
                               MATCH_STEP_AREA[0].y1 + 2};
// The keys beside MATCH, for A/B and COMPARE: A and B (the heard one lit), COPY (the setting
// heard into the other slot), COMPARE (held or latched) and MATCH LEVEL; and LINEAR, the phase
// mode's switch, lit while the linear mode is chosen (the status line then shows its latency).
enum StripKey : int { KEY_A = 0, KEY_B, KEY_COPY, KEY_COMPARE, KEY_MATCH_LEVEL, KEY_LINEAR, KEY_COUNT };
// Where they stand, by the number of fronts: with one, in a row under MATCH, the description
// line's box below them and LINEAR under COMPARE, below the box; with two, the band list of
// both sets fills the row's middle, and they stand in a column right of it, under MATCH,
// LINEAR beside COMPARE, the two ways of listening.
constexpr StripRect KEY_AREA[2][KEY_COUNT] = {
    {{716, 748, 62, 84}, {750, 782, 62, 84}, {790, 850, 62, 84}, {900, 984, 62, 84}, {990, 1090, 62, 84},
     {900, 984, 122, 144}},
    {{926, 966, 62, 84}, {968, 1008, 62, 84}, {1016, 1090, 62, 84}, {926, 1004, 92, 114}, {926, 1090, 122, 144},
     {1010, 1090, 92, 114}},
};
// Item codes of the strip's keys, for hovering: MATCH's steps and the keys above.
constexpr int32_t ITEM_MATCH_STEP0 = 60;  // 60 … 62
constexpr int32_t ITEM_KEY0 = 70;         // 70 … 75, in StripKey order
// A click above this strip y on the range switch moves it up.
constexpr double RANGE_SWITCH_MID_Y = 88.0;
// A lever switch's three positions, top to bottom: the y of each one's dot and label, before
// any shift. Right of LEVER_LABEL_X the labels stand.
constexpr double LEVER_POSITION_Y[3] = {61, 88, 115};
constexpr double LEVER_LABEL_X = 90;
// The editions with two control sets have a LISTEN switch: the range switch again, this much
// further right, and hit the same way.
constexpr double LISTEN_SWITCH_SHIFT = 160.0;
constexpr StripRect LISTEN_SWITCH_AREA{RANGE_SWITCH_AREA.x0 + LISTEN_SWITCH_SHIFT,
                                       RANGE_SWITCH_AREA.x1 + LISTEN_SWITCH_SHIFT, RANGE_SWITCH_AREA.y0,
                                       RANGE_SWITCH_AREA.y1};

// Editor geometry: the fronts stacked over the strip, so that the width alone sets the
// layout: width to height 2000 : (240 per front + 750 for the strip), that is 2000 : 990 with
// one front and 2000 : 1230 with two; widths 700 … 2600.
constexpr double EDITOR_ASPECT_W = PANEL_W;
constexpr double editorAspectH(int fronts) { return PANEL_H * fronts + STRIP_H * PANEL_W / STRIP_W; }
constexpr double EDITOR_ASPECT_H = editorAspectH(1);
constexpr double EDITOR_MIN_W = 700.0, EDITOR_MAX_W = 2600.0;
constexpr double EDITOR_DEFAULT_W = 1400.0;

}  // namespace oeqgui
