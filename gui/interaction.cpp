// Pointer input: what a press, a wheel notch, a motion or leaving the window does to
// the parameters and the editor's interaction state. Plain data in, no X here.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/numtext.h"
#include "core/params.h"
#include "gui/gui.h"
#include "gui/layout.h"
#include "gui/prefs.h"

namespace oeqgui {

namespace {

constexpr double DOUBLE_CLICK_S = 0.35;
constexpr double WHEEL_STEP = 0.2;  // knob positions per notch
// Full knob travel (10 positions) per pointer movement: 250 panel units on the
// panel's knobs, 200 strip units on the output knob, at any editor size.
constexpr double PANEL_DRAG = 10.0 / 250.0;
constexpr double OUTPUT_DRAG = 10.0 / 200.0;

// The selector a frequency button is one bit of, as the first front has it.
int buttonRole(int item) { return frontItem(item) <= ITEM_BUTTON0 + 1 ? oeq::P_LOW_FREQ : oeq::P_HIGH_FREQ; }

// The position of a lever switch whose row is nearest to strip y.
int leverRow(double sy) {
    int row = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(sy - LEVER_POSITION_Y[i]) < std::fabs(sy - LEVER_POSITION_Y[row])) row = i;
    return row;
}

// Snprintf into the key buffer, stopping quietly when it is full.
void append(char* buf, unsigned long size, unsigned long& used, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
void append(char* buf, unsigned long size, unsigned long& used, const char* fmt, ...) {
    if (used + 1 >= size) return;
    va_list ap;
    va_start(ap, fmt);
    const int n = oeq::formatNumbersV(buf + used, size - used, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    used = std::min<unsigned long>(size - 1, used + static_cast<unsigned long>(n));
}

}  // namespace

bool Gui::onPress(double x, double y, unsigned long timeMs) {
    const double g = stripScale();
    const double sx = x / g, sy = (y - stripTop()) / g;

    if (BAND_LIST_SWITCH_AREA.contains(sx, sy)) {
        vmw::Prefs* p = vmw::prefs();
        p->bands = !p->bands;
        vmw::prefSave();
        return true;
    }
    if (ANALYSER_SWITCH_AREA.contains(sx, sy)) {
        vmw::Prefs* p = vmw::prefs();
        p->analyser = !p->analyser;
        vmw::prefSave();
        return true;
    }
    if (const int step = hitMatch(x, y); step >= 0) return pressMatch(step);
    switch (hitKey(x, y)) {
        case KEY_A: return hearSlot(oeq::SLOT_A);
        case KEY_B: return hearSlot(oeq::SLOT_B);
        case KEY_COPY: return copySetting();
        case KEY_COMPARE:
            pressCompare(timeMs);
            return true;
        case KEY_MATCH_LEVEL: return matchLevel();
        case KEY_LINEAR:
            togglePhase();
            return true;
        default: break;
    }
    const int k = hitKnob(x, y);
    if (k >= 0) {
        const double t = timeMs / 1000.0;
        if (k == lastClickKnob && t - lastClickTime < DOUBLE_CLICK_S) {
            setKnob(k, 5.0);  // back to the middle: 0 dB on gains and the output
        } else {
            dragKnob = k;
            dragY = y;
            dragPos = itemPos(k);
            if (gesture) gesture(itemParam(k), true);
        }
        tipShown = true;
        lastClickTime = t;
        lastClickKnob = k;
        return true;
    }
    const int b = hitBtn(x, y);
    if (frontItem(b) == ITEM_EQ_ON) {
        const int id = edition->idOf(oeq::P_EQ_ON, frontOf(b));
        setParam(id, getParam(id) <= 0.5 ? 1.0 : 0.0);
        return true;
    }
    if (b >= ITEM_BUTTON0) {
        // The two buttons of a band are the two bits of its frequency selector.
        const int id = edition->idOf(buttonRole(b), frontOf(b));
        const long code = std::lround(getParam(id));
        setParam(id, static_cast<double>(code ^ (1L << ((frontItem(b) - ITEM_BUTTON0) & 1))));
        return true;
    }
    if (RANGE_SWITCH_AREA.contains(sx, sy)) {
        moveSwitch(sy < RANGE_SWITCH_MID_Y ? -1 : +1);
        return true;
    }
    if (hasListen() && LISTEN_SWITCH_AREA.contains(sx, sy)) {
        // The lever steps, as the range switch's does; a click on a position's name selects it.
        if (sx >= LEVER_LABEL_X + LISTEN_SWITCH_SHIFT) {
            if (leverRow(sy) != listen()) setParam(oeq::P_LISTEN, leverRow(sy));
        } else {
            moveListen(sy < RANGE_SWITCH_MID_Y ? -1 : +1);
        }
        return true;
    }
    return false;
}

void Gui::togglePhase() {
    if (hasPhase()) setPhase(phase() == oeq::Phase::Linear ? oeq::Phase::Analog : oeq::Phase::Linear);
}

bool Gui::onRelease(unsigned long timeMs) {
    if (compareOn_ || compareHeld_) {
        const bool was = compareOn_;
        releaseCompare(timeMs);
        if (was != compareOn_) return true;
    }
    if (dragKnob < 0) return false;
    if (gesture) gesture(itemParam(dragKnob), false);
    dragKnob = -1;
    return true;
}

bool Gui::onWheel(bool up, double x, double y) {
    const int k = hitKnob(x, y);
    if (k >= 0) {
        setKnob(k, itemPos(k) + (up ? WHEEL_STEP : -WHEEL_STEP));
    } else {
        const double g = stripScale();
        const double sx = x / g, sy = (y - stripTop()) / g;
        if (RANGE_SWITCH_AREA.contains(sx, sy))
            moveSwitch(up ? -1 : +1);
        else if (hasListen() && LISTEN_SWITCH_AREA.contains(sx, sy))
            moveListen(up ? -1 : +1);
    }
    return true;
}

bool Gui::onMotion(double x, double y) {
    if (dragKnob >= 0) {
        const double perPixel = dragKnob == ITEM_OUTPUT ? OUTPUT_DRAG / stripScale() : PANEL_DRAG / panelScale();
        setKnob(dragKnob, dragPos + (dragY - y) * perPixel);
        return true;
    }
    int item = hitKnob(x, y);
    if (item < 0) item = hitBtn(x, y);
    if (item < 0) item = hitStripItem(x, y);
    const bool changedItem = item != hover;
    hover = item;
    tipShown = hover >= 0;
    return changedItem;
}

bool Gui::onLeave() {
    const bool was = hover >= 0;
    hover = -1;
    if (dragKnob < 0) tipShown = false;
    return was;
}

void Gui::changeKey(char* buf, unsigned long size) const {
    if (!buf || size == 0) return;
    buf[0] = '\0';
    unsigned long used = 0;
    for (int id = 0; id < edition->paramCount; ++id) append(buf, size, used, "%.4g|", getParam(id));
    append(buf, size, used, "%d|%d|%d|%d", dragKnob, hover, tipShown ? 1 : 0, width);
    // Only while it is shown: the key of a frame without it stays what it always was.
    if (analyserOn()) append(buf, size, used, "|A%llu", static_cast<unsigned long long>(analyser.serial()));
    // The phase mode, and the latency it shows while linear.
    if (hasPhase() && phase() == oeq::Phase::Linear)
        append(buf, size, used, "|L%.4g", linearLatency ? linearLatency() : 0.0);
    // Likewise MATCH, once it was touched.
    if (match.serial() > 0) append(buf, size, used, "|M%llu", static_cast<unsigned long long>(match.serial()));
    // The keys beside it: the heard slot and whether the other differs, COMPARE, MATCH LEVEL.
    oeq::KeptSetting k;
    double heard[oeq::MAX_PARAMS];
    for (int id = 0; id < edition->paramCount; ++id) heard[id] = getParam(id);
    const bool known = kept(k);
    append(buf, size, used, "|K%d%d%d%d%d", known ? 1 : 0, known ? k.heard : 0,
           known && !oeq::keptIsHeard(*edition, k, heard) ? 1 : 0, compareOn_ ? 1 : 0, canMatchLevel() ? 1 : 0);
    append(buf, size, used, "|%s", headline().c_str());
}

}  // namespace oeqgui
