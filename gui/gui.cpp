// The panel model: knob positions, hit tests and the writes a knob or the range
// switch makes.
#include "gui/gui.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/numtext.h"
#include "core/params.h"
#include "dsp/controls.h"
#include "gui/layout.h"
#include "gui/prefs.h"

namespace oeqgui {

namespace {

// The range switch's full-scale gain, as printed under it.
const int RANGE_SPAN_DB[3] = {6, 12, 20};

// Within this distance of the centre a gain knob snaps to exactly 0, like the
// hardware's detent.
constexpr double DETENT = 0.15;

// A three-position switch moved by one step (a step of 0 counts as one down), stopping at
// its ends rather than wrapping round.
int stepped(int pos, int step) {
    const int n = pos + (step == 0 ? 1 : step);
    return n < 0 ? 0 : n > 2 ? 2 : n;
}

}  // namespace

Gui::~Gui() {
    // An editor that goes while COMPARE is latched leaves the plug-in playing its output.
    if (compareOn_ && setCompare) {
        try {
            setCompare(false);
        } catch (...) {
        }
    }
    if (panelScaled) cairo_surface_destroy(panelScaled);
    if (panel) cairo_surface_destroy(panel);
}

double Gui::knobPos(int knob) const {
    const int role = KPARAM[frontItem(knob)];
    const double v = getParam(edition->idOf(role, frontOf(knob)));
    // A gain knob's travel is centred on 0 dB.
    return oeq::isGainParam(role) ? v + oeq::GAIN_KNOB_SPAN : v;
}

bool Gui::analyserOn() const { return analyser.held() || vmw::prefs()->analyser || match.learning(); }

bool Gui::pressMatch(int step) {
    double v[oeq::MAX_PARAMS] = {};
    for (int id = 0; id < edition->paramCount; ++id) v[id] = getParam(id);
    return match.press(step, *edition, v);
}

void Gui::learnFeed(const float* first, const float* second, size_t n) {
    match.take(first, fronts() > 1 ? second : nullptr, n);
}

bool Gui::matchTick() {
    match.tick();
    // A drag's gesture is open: the fit's gestures wait for its end, so that every control
    // the fit moves is one gesture of its own.
    if (dragKnob >= 0) return false;
    oeq::MatchResult r;
    if (!match.takeResult(r)) return false;
    // The way back: the setting the fit replaces goes to the slot not heard first, so that one
    // click on A/B brings it back, in any host, whether or not its undo history has the edits.
    oeq::KeptSetting k;
    if (kept(k)) {
        double before[oeq::MAX_PARAMS];
        for (int id = 0; id < edition->paramCount; ++id) before[id] = getParam(id);
        setKept(oeq::keptValues(*edition, before, k.heard));
        match.setWayBack(oeq::slotLetter(k.keptSlot()));
    } else {
        match.setWayBack(0);
    }
    for (int id = 0; id < edition->paramCount; ++id) {
        const int role = edition->role(id);
        if (role == oeq::P_OUTPUT || role == oeq::ROLE_LISTEN) continue;
        if (r.values[id] != getParam(id)) setParam(id, r.values[id]);
    }
    return true;
}

int Gui::range() const { return oeq::rangeIndex(getParam(oeq::P_RANGE)); }

int Gui::listen() const { return oeq::switchIndex(getParam(oeq::P_LISTEN), 2); }

double Gui::stripTop() const { return PANEL_H * panelScale() * fronts(); }

double Gui::itemPos(int item) const {
    if (item == ITEM_OUTPUT) return (getParam(oeq::P_OUTPUT) + 24.0) / 48.0 * 10.0;
    return knobPos(item);
}

int Gui::itemParam(int item) const {
    return item == ITEM_OUTPUT ? oeq::P_OUTPUT : edition->idOf(KPARAM[frontItem(item)], frontOf(item));
}

void Gui::knobText(int knob, char* buf, unsigned long size) const {
    if (!buf || size == 0) return;
    const int role = KPARAM[frontItem(knob)];
    const char* name = KNAME[frontItem(knob)];
    const int id = itemParam(knob);
    const double v = getParam(id);
    // The value as the host shows it, and what else helps at the knob.
    char value[48];
    oeq::paramText(*edition, id, v, getParam(oeq::P_RANGE), value, sizeof value);
    const oeq::Law law = oeq::meaningOf(role).law;
    if (law == oeq::Law::GAIN) {
        oeq::formatNumbers(buf, size, "%s  %s  (knob %+.2f, range +/-%d dB)", name, value, v, RANGE_SPAN_DB[range()]);
    } else if (law == oeq::Law::MID_Q) {
        // "MID 1 Q" and "Q 0.89 (1.55 oct)" share their Q.
        const char* q = std::strncmp(value, "Q ", 2) == 0 ? value + 2 : value;
        std::snprintf(buf, size, "%s %s  (left = broad, right = narrow)", name, q);
    } else {
        std::snprintf(buf, size, "%s  %s", name, value);
    }
}

void Gui::setKnob(int knob, double pos) {
    if (std::isnan(pos)) pos = 10.0;
    pos = std::fmin(std::fmax(pos, 0.0), 10.0);
    if (knob == ITEM_OUTPUT) {
        // Half-decibel steps, the output knob's detents.
        setParam(oeq::P_OUTPUT, std::round((pos / 10.0 * 48.0 - 24.0) * 2.0) * 0.5);
        return;
    }
    double v = std::round(pos * 100.0) / 100.0;
    if (oeq::isGainParam(KPARAM[frontItem(knob)])) {
        v -= oeq::GAIN_KNOB_SPAN;
        if (std::fabs(v) < DETENT) v = 0.0;
    }
    setParam(itemParam(knob), v);
}

void Gui::moveSwitch(int step) { setParam(oeq::P_RANGE, stepped(range(), step)); }

void Gui::moveListen(int step) { setParam(oeq::P_LISTEN, stepped(listen(), step)); }

int Gui::hitKnob(double x, double y) const {
    const double s = panelScale();
    const double px = x / s;
    for (int f = 0; f < fronts(); ++f) {
        const double py = y / s - PANEL_H * f;
        for (int k = 0; k < KNOB_COUNT; ++k) {
            const double dx = px - OEQKNOB[k].x, dy = py - OEQKNOB[k].y;
            if (dx * dx + dy * dy <= KNOB_HIT_R * KNOB_HIT_R) return itemOnFront(k, f);
        }
    }
    const double g = stripScale();
    const double qx = x / g, qy = (y - stripTop()) / g;
    const double dx = qx - OUT_X, dy = qy - OUT_Y;
    if (dx * dx + dy * dy <= OUT_HIT_R * OUT_HIT_R) return ITEM_OUTPUT;
    return ITEM_NONE;
}

int Gui::hitMatch(double x, double y) const {
    const double g = stripScale();
    const double sx = x / g, sy = (y - stripTop()) / g;
    for (int k = 0; k < Match::STEPS; ++k)
        if (MATCH_STEP_AREA[k].contains(sx, sy)) return k;
    return -1;
}

int Gui::hitBtn(double x, double y) const {
    const double s = panelScale();
    const double px = x / s;
    for (int f = 0; f < fronts(); ++f) {
        const double py = y / s - PANEL_H * f;
        for (int b = 0; b < BUTTON_COUNT; ++b) {
            const ButtonPlace& p = OEQBTN[b];
            if (std::fabs(px - p.x) <= p.w / 2 + BUTTON_HIT_MARGIN && std::fabs(py - p.y) <= p.h / 2 + BUTTON_HIT_MARGIN)
                return itemOnFront(ITEM_BUTTON0 + b, f);
        }
        const double dx = px - LED_X, dy = py - LED_Y;
        if (dx * dx + dy * dy <= LED_HIT_R * LED_HIT_R) return itemOnFront(ITEM_EQ_ON, f);
    }
    return ITEM_NONE;
}

}  // namespace oeqgui
