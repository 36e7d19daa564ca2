// One editor frame: the panel picture with its live parts, and the control row.
// The graph and the band list are in draw_graph.cpp.
#include <cairo.h>

#include <cmath>

#include "core/params.h"
#include "gui/draw.h"
#include "gui/gui.h"
#include "gui/layout.h"
#include "gui/paint.h"
#include "gui/panel_scale.h"
#include "gui/prefs.h"

namespace oeqgui {

namespace {

constexpr double DEG = M_PI / 180.0;

// A knob position 0 … 10 as the pointer's angle: a 300° sweep centred on twelve o'clock.
double pointerAngle(double pos) { return (30.0 * pos - 150.0) * DEG; }

// A knob's pointer as a path from radius r0 to r1 at knob position pos, with its width
// and cap set; the caller picks the colour and strokes.
void pointer(cairo_t* cr, double cx, double cy, double pos, double r0, double r1, double width,
             cairo_line_cap_t cap) {
    const double a = pointerAngle(pos);
    cairo_new_path(cr);
    cairo_move_to(cr, cx + r0 * std::sin(a), cy - r0 * std::cos(a));
    cairo_line_to(cr, cx + r1 * std::sin(a), cy - r1 * std::cos(a));
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, cap);
}

// Scales the picture once per width: resampling 2000 × 240 pixels every frame
// would cost more than everything else in the frame together.
void paintPicture(cairo_t* cr, Gui& gui, double s) {
    if (!gui.panel) return;
    if (!gui.panelScaled || gui.panelScaledAt != s) {
        if (gui.panelScaled) cairo_surface_destroy(gui.panelScaled);
        gui.panelScaled = scalePicture(gui.panel, s);
        gui.panelScaledAt = s;
    }
    cairo_set_source_surface(cr, gui.panelScaled, 0, 0);
    cairo_rectangle(cr, 0, 0, PANEL_W * s, PANEL_H * s * gui.fronts());
    cairo_fill(cr);
}

// Panel units from here on.
void paintLamp(cairo_t* cr, bool on) {
    circle(cr, LED_X, LED_Y, 7);
    if (!on) {
        rgb(cr, 40, 70, 40);
        cairo_fill(cr);
        return;
    }
    rgb(cr, 92, 255, 106);
    cairo_fill(cr);
    cairo_pattern_t* glow = cairo_pattern_create_radial(LED_X, LED_Y, 3, LED_X, LED_Y, 20);
    cairo_pattern_add_color_stop_rgba(glow, 0, 0.36, 1.0, 0.42, 0.5);
    cairo_pattern_add_color_stop_rgba(glow, 1, 0.36, 1.0, 0.42, 0.0);
    circle(cr, LED_X, LED_Y, 20);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
}

// The artwork shows every button released; only the pressed face and the hover
// ring are drawn over it.
void paintButtons(cairo_t* cr, const Gui& gui, int front) {
    for (int b = 0; b < BUTTON_COUNT; ++b) {
        const ButtonPlace& p = OEQBTN[b];
        const double x0 = p.x - p.w / 2, y0 = p.y - p.h / 2;
        if (buttonPressed(gui, b, front)) {
            vmw::rrect(cr, x0, y0, p.w, p.h, 4);
            rgb(cr, 44, 48, 56);
            cairo_fill(cr);
            vmw::rrect(cr, x0 + 3, y0 + 5, p.w - 6, p.h - 7, 3);
            rgb(cr, 164, 170, 180);
            cairo_fill(cr);
            vmw::rrect(cr, x0 + 1, y0 + 1, p.w - 2, p.h - 2, 4);
            cairo_set_line_width(cr, 2.5);
            rgb(cr, 242, 193, 78);
            cairo_stroke(cr);
        }
        if (gui.hover == itemOnFront(ITEM_BUTTON0 + b, front)) {
            vmw::rrect(cr, x0 - 4, y0 - 4, p.w + 8, p.h + 8, 6);
            cairo_set_line_width(cr, 2);
            rgb(cr, 208, 154, 16);
            cairo_stroke(cr);
        }
    }
}

// The artwork's knobs have no pointer: it is the only part of a knob that moves.
void paintKnobs(cairo_t* cr, const Gui& gui, int front) {
    for (int k = 0; k < KNOB_COUNT; ++k) {
        const KnobPlace& kp = OEQKNOB[k];
        const int item = itemOnFront(k, front);
        pointer(cr, kp.x, kp.y, gui.knobPos(item), 0.08 * kp.r, 0.66 * kp.r, 3.5, CAIRO_LINE_CAP_ROUND);
        rgb(cr, 22, 24, 28);
        cairo_stroke(cr);
        // A drag keeps its ring when the pointer wanders off the knob.
        if (gui.dragKnob == item || gui.hover == item) {
            circle(cr, kp.x, kp.y, 1.1 * kp.r);
            cairo_set_line_width(cr, 3);
            rgb(cr, 208, 154, 16);
            cairo_stroke(cr);
        }
    }
}

// Strip units from here on.

// A preference switch of the control row's top line: its name, then ON or OFF.
void paintPrefSwitch(cairo_t* cr, const char* name, double x, bool on) {
    rgb(cr, 108, 112, 121);
    const double adv = label(cr, name, x, 20, 12, false, vmw::LEFT);
    if (on)
        rgb(cr, 255, 217, 138);
    else
        rgb(cr, 141, 145, 154);
    vmw::text(cr, on ? "ON" : "OFF", x + adv + 7, 20, 12, true, vmw::LEFT);
}

void paintRowHeader(cairo_t* cr, const Gui& gui) {
    cairo_rectangle(cr, 0, 0, STRIP_W, 150);
    rgb(cr, 25, 27, 31);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 0, STRIP_W, 1);
    rgb(cr, 42, 45, 51);
    cairo_fill(cr);
    rgb(cr, 108, 112, 121);
    vmw::text(cr, "PLUGIN VERSION 1.7", 16, 20, 12, false, vmw::LEFT);

    paintPrefSwitch(cr, "BAND LIST", BAND_LIST_SWITCH_AREA.x0 + 6, vmw::prefs()->bands);
    paintPrefSwitch(cr, "ANALYSER", ANALYSER_SWITCH_AREA.x0 + 6, gui.analyserOn());

    // While MATCH waits for the user, or a key has something to say, that shows in place of
    // the figures.
    bool isNote = false;
    const std::string line = gui.headline(&isNote);
    if (isNote)
        rgb(cr, 255, 217, 138);
    else
        rgb(cr, 141, 145, 154);
    if (!line.empty()) vmw::text(cr, line.c_str(), STATUS_RIGHT_X, 20, 12, false, vmw::RIGHT);
}

// A small key of the control row: lit amber while what it stands for is on, a green lamp when
// it holds something, greyed while it can do nothing, ringed under the pointer.
struct KeyLook {
    bool lit = false, enabled = true, lamp = false, hover = false;
};

void paintKey(cairo_t* cr, const StripRect& r, const char* text, const KeyLook& look) {
    vmw::rrect(cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, 4);
    if (look.lit) {
        rgb(cr, 242, 193, 78);
        cairo_fill(cr);
    } else {
        rgb(cr, 36, 39, 45);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.2);
        if (look.enabled)
            rgb(cr, 92, 96, 105);
        else
            rgb(cr, 50, 53, 60);
        cairo_stroke(cr);
    }
    if (look.hover && look.enabled) {
        vmw::rrect(cr, r.x0 - 2, r.y0 - 2, r.x1 - r.x0 + 4, r.y1 - r.y0 + 4, 5);
        cairo_set_line_width(cr, 1.5);
        rgb(cr, 208, 154, 16);
        cairo_stroke(cr);
    }
    const double midY = 0.5 * (r.y0 + r.y1);
    double textX = 0.5 * (r.x0 + r.x1);
    if (look.lamp) {
        circle(cr, r.x0 + 10, midY, 3.5);
        rgb(cr, 92, 255, 106);
        cairo_fill(cr);
        textX += 6;
    }
    if (look.lit)
        rgb(cr, 30, 26, 16);
    else if (look.enabled)
        rgb(cr, 207, 209, 214);
    else
        rgb(cr, 84, 88, 96);
    label(cr, text, textX, midY + 4, 11, true, vmw::CENTRE);
}

// MATCH: its name and three steps as small keys. The learning step is lit amber, as is
// APPLY while the fit runs; a learn step that holds a spectrum has a green lamp, and APPLY
// is greyed until both do.
void paintMatch(cairo_t* cr, const Gui& gui) {
    static const char* const STEP_TEXT[Match::STEPS] = {"LEARN REF", "LEARN MIX", "APPLY"};
    const Match& m = gui.match;
    // Captioned as the top line's switches are, not as the band list's column heads beside it.
    rgb(cr, 108, 112, 121);
    label(cr, "MATCH", MATCH_LABEL_X, MATCH_LABEL_Y, 12, false, vmw::LEFT);
    for (int k = 0; k < Match::STEPS; ++k) {
        KeyLook look;
        look.lit = k == Match::APPLY ? m.fitting() : m.lit() == k;
        look.enabled = k != Match::APPLY || m.canApply() || look.lit;
        look.lamp = k != Match::APPLY && !look.lit && m.heard(k);
        look.hover = gui.hover == ITEM_MATCH_STEP0 + k;
        paintKey(cr, MATCH_STEP_AREA[k], STEP_TEXT[k], look);
    }
}

// A/B, COPY, COMPARE, MATCH LEVEL and LINEAR. The heard slot is lit; the other has a green lamp
// while it holds a setting of its own. Without a kept setting to reach, A/B and COPY are
// greyed, and MATCH LEVEL while the loudness change is not known. LINEAR is lit while the
// linear mode is chosen, and is not there where the format offers no mode.
void paintKeys(cairo_t* cr, const Gui& gui) {
    static const char* const KEY_TEXT[KEY_COUNT] = {"A", "B", "COPY", "COMPARE", "MATCH LEVEL", "LINEAR"};
    oeq::KeptSetting k;
    const bool known = gui.kept(k);
    double heard[oeq::MAX_PARAMS];
    for (int id = 0; id < gui.edition->paramCount; ++id) heard[id] = gui.getParam(id);
    const bool differs = known && !oeq::keptIsHeard(*gui.edition, k, heard);
    for (int key = 0; key < KEY_COUNT; ++key) {
        KeyLook look;
        look.hover = gui.hover == ITEM_KEY0 + key;
        switch (key) {
            case KEY_A:
            case KEY_B: {
                const int slot = key == KEY_A ? oeq::SLOT_A : oeq::SLOT_B;
                look.enabled = known;
                look.lit = known && k.heard == slot;
                look.lamp = differs && k.heard != slot;
                break;
            }
            case KEY_COPY: look.enabled = differs; break;
            case KEY_COMPARE: look.lit = gui.compareOn(); break;
            case KEY_MATCH_LEVEL: look.enabled = gui.canMatchLevel(); break;
            case KEY_LINEAR:
                if (!gui.hasPhase()) continue;
                look.lit = gui.phase() == oeq::Phase::Linear;
                break;
            default: break;
        }
        paintKey(cr, KEY_AREA[gui.fronts() - 1][key], KEY_TEXT[key], look);
    }
}

void fillQuad(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_line_to(cr, x3, y3);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A three-position switch of the control row: its name, its positions top to bottom and an
// optional caption under it. The range switch stands at the row's left end; another is the
// same switch moved right by `shift`.
struct LeverSwitch {
    double shift;
    const char* name;
    const char* const* positions;
    const char* caption;
};

const char* const RANGE_POSITIONS[3] = {"+/-6 dB", "+/-12 dB", "+/-20 dB"};
const LeverSwitch RANGE_LEVER = {0.0, "RANGE", RANGE_POSITIONS, "QB418 versions"};

// A toggle switch seen from the front: metal lever on a hex nut, up, centre
// (pointing at the viewer) or down.
void paintLeverSwitch(cairo_t* cr, const LeverSwitch& sw, int r) {
    constexpr double PX = 70, PY = 88;  // lever pivot, before the shift
    if (sw.shift != 0.0) {
        cairo_save(cr);
        cairo_translate(cr, sw.shift, 0);
    }
    rgb(cr, 220, 222, 226);
    label(cr, sw.name, PX, 40, 14, true, vmw::CENTRE);

    vmw::rrect(cr, 51, 52, 38, 72, 6);
    cairo_pattern_t* plate = cairo_pattern_create_linear(0, 52, 0, 124);
    cairo_pattern_add_color_stop_rgb(plate, 0, 0.17, 0.18, 0.20);
    cairo_pattern_add_color_stop_rgb(plate, 1, 0.08, 0.085, 0.095);
    cairo_set_source(cr, plate);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(plate);
    cairo_set_line_width(cr, 1.2);
    rgb(cr, 62, 65, 72);
    cairo_stroke(cr);

    for (int i = 0; i < 3; ++i) {
        circle(cr, 83, LEVER_POSITION_Y[i], 2);
        if (i == r)
            rgb(cr, 255, 217, 138);
        else
            rgb(cr, 80, 83, 90);
        cairo_fill(cr);
    }

    cairo_new_path(cr);
    for (int i = 0; i < 6; ++i) {
        const double a = (30.0 + 60.0 * i) * DEG;
        cairo_line_to(cr, PX + 13 * std::cos(a), PY + 13 * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_pattern_t* nut = cairo_pattern_create_linear(57, 75, 83, 101);
    cairo_pattern_add_color_stop_rgb(nut, 0, 0.90, 0.90, 0.91);
    cairo_pattern_add_color_stop_rgb(nut, 0.5, 0.62, 0.63, 0.65);
    cairo_pattern_add_color_stop_rgb(nut, 1, 0.38, 0.39, 0.41);
    cairo_set_source(cr, nut);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(nut);
    cairo_set_line_width(cr, 1);
    rgb(cr, 43, 44, 48);
    cairo_stroke(cr);

    circle(cr, PX, PY, 7.5);
    rgb(cr, 27, 28, 31);
    cairo_fill(cr);

    if (r == 1) {
        cairo_pattern_t* ball = cairo_pattern_create_radial(67, 85, 1, PX, PY, 10);
        cairo_pattern_add_color_stop_rgb(ball, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(ball, 0.6, 0.75, 0.76, 0.78);
        cairo_pattern_add_color_stop_rgb(ball, 1, 0.42, 0.43, 0.45);
        circle(cr, PX, PY, 9);
        cairo_set_source(cr, ball);
        cairo_fill(cr);
        cairo_pattern_destroy(ball);
    } else {
        const double yt = r == 0 ? 57 : 119;  // lever tip
        const double d = r == 0 ? -1 : 1;     // the side the lever leans to
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        fillQuad(cr, 68, PY, 76, yt + 3, 82, yt + 3, 75, PY);

        cairo_pattern_t* shaft = cairo_pattern_create_linear(64, 0, 76, 0);
        cairo_pattern_add_color_stop_rgb(shaft, 0, 0.50, 0.51, 0.53);
        cairo_pattern_add_color_stop_rgb(shaft, 0.45, 0.97, 0.97, 0.98);
        cairo_pattern_add_color_stop_rgb(shaft, 1, 0.45, 0.46, 0.48);
        cairo_set_source(cr, shaft);
        fillQuad(cr, 66.5, PY, 64.5, yt, 75.5, yt, 73.5, PY);
        cairo_pattern_destroy(shaft);

        cairo_pattern_t* tip = cairo_pattern_create_radial(68, yt - 2 * d - 1, 1, PX, yt, 7.5);
        cairo_pattern_add_color_stop_rgb(tip, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(tip, 0.6, 0.78, 0.79, 0.81);
        cairo_pattern_add_color_stop_rgb(tip, 1, 0.45, 0.46, 0.48);
        circle(cr, PX, yt, 7);
        cairo_set_source(cr, tip);
        cairo_fill(cr);
        cairo_pattern_destroy(tip);
    }

    for (int i = 0; i < 3; ++i) {
        if (i == r)
            rgb(cr, 255, 217, 138);
        else
            rgb(cr, 141, 145, 154);
        label(cr, sw.positions[i], LEVER_LABEL_X + 4, LEVER_POSITION_Y[i] + 5, 12.5, i == r, vmw::LEFT);
    }
    if (sw.caption) {
        rgb(cr, 154, 158, 166);
        vmw::text(cr, sw.caption, PX, 144, 12, false, vmw::CENTRE);
    }
    if (sw.shift != 0.0) cairo_restore(cr);
}

void paintOutputKnob(cairo_t* cr, const Gui& gui, double level, const char* levelText) {
    circle(cr, OUT_X, OUT_Y, 22);
    rgb(cr, 12, 12, 12);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    rgb(cr, 69, 71, 76);
    cairo_stroke(cr);

    pointer(cr, OUT_X, OUT_Y, (level + 24.0) / 48.0 * 10.0, 6, 19, 4, CAIRO_LINE_CAP_BUTT);
    rgb(cr, 242, 242, 238);
    cairo_stroke(cr);

    if (gui.dragKnob == ITEM_OUTPUT || gui.hover == ITEM_OUTPUT) {
        circle(cr, OUT_X, OUT_Y, 28);
        cairo_set_line_width(cr, 3);
        rgb(cr, 255, 211, 77);
        cairo_stroke(cr);
    }
    rgb(cr, 220, 222, 226);
    label(cr, "OUTPUT", OUT_X, 114, 13, true, vmw::CENTRE);
    rgb(cr, 207, 209, 214);
    vmw::text(cr, levelText, OUT_X, 131, 12, false, vmw::CENTRE);
}

}  // namespace

void Gui::drawTo(cairo_t* cr) {
    double p[oeq::MAX_PARAMS];
    for (int i = 0; i < edition->paramCount; ++i) p[i] = getParam(i);

    // The caller's path is not part of cairo's saved state; keep it by hand so
    // that painting a frame leaves the context exactly as it came.
    cairo_path_t* callerPath = cairo_copy_path(cr);
    cairo_save(cr);
    cairo_new_path(cr);

    rgb(cr, 10, 10, 10);
    cairo_paint(cr);

    // A zero scale would put the context into a permanent error state.
    if (width > 0) {
        const double s = panelScale(), g = stripScale();
        paintPicture(cr, *this, s);

        // Every front is the first one's layout, lower down, on its own set's values.
        for (int f = 0; f < fronts(); ++f) {
            cairo_save(cr);
            cairo_scale(cr, s, s);
            if (f > 0) cairo_translate(cr, 0, PANEL_H * f);
            paintLamp(cr, p[edition->idOf(oeq::P_EQ_ON, f)] > 0.5);
            paintButtons(cr, *this, f);
            paintKnobs(cr, *this, f);
            cairo_restore(cr);
        }

        char levelText[40];
        outputText(p[oeq::P_OUTPUT], levelText, sizeof levelText);

        cairo_save(cr);
        cairo_translate(cr, 0, stripTop());
        cairo_scale(cr, g, g);
        paintRowHeader(cr, *this);
        paintLeverSwitch(cr, RANGE_LEVER, range());
        if (hasListen()) paintLeverSwitch(cr, {LISTEN_SWITCH_SHIFT, "LISTEN", edition->listenLabel, nullptr}, listen());
        if (vmw::prefs()->bands) paintBandList(cr, *this, p);
        paintMatch(cr, *this);
        paintKeys(cr, *this);
        paintOutputKnob(cr, *this, p[oeq::P_OUTPUT], levelText);
        refreshCurves(*this, p);
        paintGraph(cr, *this, p);
        cairo_restore(cr);

        if (tipShown && vmw::prefs()->tips) {
            cairo_save(cr);
            cairo_translate(cr, 0, stripTop());
            cairo_scale(cr, g, g);
            paintDescription(cr, *this);
            cairo_restore(cr);
        }
    }

    cairo_restore(cr);
    cairo_new_path(cr);
    if (callerPath->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, callerPath);
    cairo_path_destroy(callerPath);
}

}  // namespace oeqgui
