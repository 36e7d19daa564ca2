// The description line: what the dragged or hovered item does and where it stands.
#include <cairo.h>

#include <cmath>
#include <cstdio>

#include "core/numtext.h"
#include "core/params.h"
#include "gui/draw.h"
#include "gui/gui.h"
#include "gui/layout.h"
#include "gui/paint.h"
#include "gui/status.h"

namespace oeqgui {

namespace {

// One line of the control row holds about this much at the size it is drawn in.
constexpr unsigned long DESCRIPTION_MAX = 159;

}  // namespace

namespace {

// The linear mode's latency as the format's glue tells it: "210 ms of latency", or while it
// cannot tell, "a latency".
std::string latencyPhrase(const Gui& gui) {
    const double seconds = gui.linearLatency ? gui.linearLatency() : std::nan("");
    if (!std::isfinite(seconds)) return "a latency";
    return oeq::numbersText("%.0f ms of latency", seconds * 1000.0);
}

void describeSlot(const Gui& gui, int slot, char* buf, unsigned long size) {
    oeq::KeptSetting k;
    if (!gui.kept(k)) {
        std::snprintf(buf, size, "A/B: the plug-in has not told the editor the other setting yet");
        return;
    }
    double heard[oeq::MAX_PARAMS];
    for (int id = 0; id < gui.edition->paramCount; ++id) heard[id] = gui.getParam(id);
    const bool same = oeq::keptIsHeard(*gui.edition, k, heard);
    const char me = oeq::slotLetter(slot), other = oeq::slotLetter(1 - slot);
    // While the two are the same, a click on the other slot parts them: the setting heard stays
    // in its slot, and the other is the one to change.
    if (slot == k.heard && same)
        std::snprintf(buf, size, "%c: the setting you hear, and %c is the same: click %c, change it, compare", me, other,
                      other);
    else if (slot == k.heard)
        std::snprintf(buf, size, "%c: the setting you hear; %c holds another, a click on %c plays it", me, other, other);
    else if (same)
        std::snprintf(buf, size, "%c: the same as %c; click it, change it, then compare with %c", me, other, other);
    else
        std::snprintf(buf, size, "%c: click to hear it; %c keeps the setting you hear now", me, other);
}

}  // namespace

bool Gui::describeStripItem(int item, char* buf, unsigned long size) const {
    oeq::KeptSetting k;
    const bool ab = kept(k);
    switch (item) {
        case ITEM_MATCH_STEP0 + Match::LEARN_REFERENCE:
            std::snprintf(buf, size, "LEARN REF: click, play the reference through the plug-in, click again");
            return true;
        case ITEM_MATCH_STEP0 + Match::LEARN_MIX:
            std::snprintf(buf, size, "LEARN MIX: click, play your mix through the plug-in, click again");
            return true;
        case ITEM_MATCH_STEP0 + Match::APPLY:
            if (ab)
                std::snprintf(buf, size, "APPLY: sets the bands to the reference's tone; what they were goes to %c",
                              oeq::slotLetter(k.keptSlot()));
            else
                std::snprintf(buf, size, "APPLY: sets the bands to give the mix the reference's tone");
            return true;
        case ITEM_KEY0 + KEY_A:
        case ITEM_KEY0 + KEY_B:
            describeSlot(*this, item - ITEM_KEY0 == KEY_A ? oeq::SLOT_A : oeq::SLOT_B, buf, size);
            return true;
        case ITEM_KEY0 + KEY_COPY:
            if (ab)
                std::snprintf(buf, size, "COPY: copies the setting you hear (%c) into %c, so that A = B",
                              oeq::slotLetter(k.heard), oeq::slotLetter(k.keptSlot()));
            else
                std::snprintf(buf, size, "COPY: copies the setting you hear into the other slot");
            return true;
        case ITEM_KEY0 + KEY_COMPARE:
            if (compareOn())
                std::snprintf(buf, size, "COMPARE is on: the input at the EQ's loudness; click to turn it off");
            else
                std::snprintf(buf, size, "COMPARE: hold, or click to latch: hear the input at the EQ's loudness");
            return true;
        case ITEM_KEY0 + KEY_LINEAR:
            if (phase() == oeq::Phase::Linear)
                std::snprintf(buf, size, "LINEAR PHASE on: no phase shift, %s; click: analog",
                              latencyPhrase(*this).c_str());
            else
                std::snprintf(buf, size, "LINEAR PHASE: no phase shift, at %s and pre-ring",
                              latencyPhrase(*this).c_str());
            return true;
        case ITEM_KEY0 + KEY_MATCH_LEVEL: {
            const double lu = loudnessFigure();
            if (std::isfinite(lu))
                std::snprintf(buf, size, "MATCH LEVEL: takes the EQ's %s off OUTPUT, as one edit", loudnessText(lu).c_str());
            else
                std::snprintf(buf, size, "MATCH LEVEL: sets OUTPUT so the EQ adds no loudness; play the music first");
            return true;
        }
        default:
            return false;
    }
}

void Gui::describe(char* buf, unsigned long size) const {
    if (!buf || size == 0) return;
    buf[0] = '\0';
    if (size > DESCRIPTION_MAX + 1) size = DESCRIPTION_MAX + 1;
    // A drag owns the line even when the pointer has left the knob.
    const int item = dragKnob != ITEM_NONE ? dragKnob : hover;
    if (item == ITEM_OUTPUT) {
        char level[40];
        outputText(getParam(oeq::P_OUTPUT), level, sizeof level);
        std::snprintf(buf, size, "OUTPUT %s", level);
        return;
    }
    if (item < 0) return;
    if (describeStripItem(item, buf, size)) return;
    // With two fronts the same control is on both: say whose it is.
    const int front = frontOf(item), local = frontItem(item);
    if (fronts() > 1) {
        const int n = std::snprintf(buf, size, "%s: ", edition->setLabel[front]);
        if (n < 0 || static_cast<unsigned long>(n) >= size) return;
        buf += n;
        size -= static_cast<unsigned long>(n);
    }
    if (local < KNOB_COUNT) {
        knobText(item, buf, size);
    } else if (local >= ITEM_BUTTON0 && local < ITEM_EQ_ON) {
        static const char* const NAME[4] = {"LOW 60 Hz", "LOW 100 Hz", "HIGH 12 kHz", "HIGH 8 kHz"};
        const int b = local - ITEM_BUTTON0;
        const bool low = b < 2;
        std::snprintf(buf, size, "%s: %s (both pressed: %s, none: %s)", NAME[b],
                      buttonPressed(*this, b, front) ? "pressed" : "released", low ? "160 Hz" : "4 kHz",
                      low ? "40 Hz" : "20 kHz");
    } else if (local == ITEM_EQ_ON) {
        std::snprintf(buf, size, "%s: %s (click: EQ in / out, like the relay bypass)", "EQ ON",
                      buttonPressed(*this, BUTTON_COUNT - 1, front) ? "pressed" : "released");
    }
}

// Where the line's box stands, strip units, by the number of fronts: with one, over the empty
// middle of the control row, between the band list and the output knob and under the keys,
// where it covers nothing the user is looking at; with two, the band list of both sets fills
// that middle, and the box goes over the graph's title, which says nothing the user needs
// while working a control.
constexpr double DESCRIPTION_X[2] = {590, 52}, DESCRIPTION_Y[2] = {94, 154};

void paintDescription(cairo_t* cr, const Gui& gui) {
    char line[DESCRIPTION_MAX + 1];
    gui.describe(line, sizeof line);
    if (!line[0]) return;
    const double x = DESCRIPTION_X[gui.fronts() - 1], y = DESCRIPTION_Y[gui.fronts() - 1];
    cairo_save(cr);
    vmw::rrect(cr, x, y, 494, 28, 5);
    rgb(cr, 12, 13, 15, 0.92);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    rgb(cr, 62, 65, 72);
    cairo_stroke_preserve(cr);
    // A long Q text must not spill onto the output knob.
    cairo_clip(cr);
    rgb(cr, 230, 232, 236);
    vmw::text(cr, line, x + 10, y + 19, 12, false, vmw::LEFT);
    cairo_restore(cr);
}

}  // namespace oeqgui
