// The description line: what the dragged or hovered item does and where it stands.
#include <cairo.h>

#include <cstdio>

#include "core/params.h"
#include "gui/draw.h"
#include "gui/gui.h"
#include "gui/layout.h"
#include "gui/paint.h"

namespace oeqgui {

namespace {

// One line of the control row holds about this much at the size it is drawn in.
constexpr unsigned long DESCRIPTION_MAX = 159;

}  // namespace

void Gui::describe(char* buf, unsigned long size) const {
    if (!buf || size == 0) return;
    buf[0] = '\0';
    if (size > DESCRIPTION_MAX + 1) size = DESCRIPTION_MAX + 1;
    // A drag owns the line even when the pointer has left the knob.
    const int item = dragKnob != ITEM_NONE ? dragKnob : hover;
    if (item >= 0 && item < KNOB_COUNT) {
        knobText(item, buf, size);
    } else if (item == ITEM_OUTPUT) {
        char level[40];
        outputText(getParam(oeq::P_OUTPUT), level, sizeof level);
        std::snprintf(buf, size, "OUTPUT %s", level);
    } else if (item >= ITEM_BUTTON0 && item < ITEM_EQ_ON) {
        static const char* const NAME[4] = {"LOW 60 Hz", "LOW 100 Hz", "HIGH 12 kHz", "HIGH 8 kHz"};
        const int b = item - ITEM_BUTTON0;
        const bool low = b < 2;
        std::snprintf(buf, size, "%s: %s (both pressed: %s, none: %s)", NAME[b],
                      buttonPressed(*this, b) ? "pressed" : "released", low ? "160 Hz" : "4 kHz",
                      low ? "40 Hz" : "20 kHz");
    } else if (item == ITEM_EQ_ON) {
        std::snprintf(buf, size, "%s: %s (click: EQ in / out, like the relay bypass)", "EQ ON",
                      buttonPressed(*this, BUTTON_COUNT - 1) ? "pressed" : "released");
    }
}

// Over the empty middle of the control row, between the band list and the
// output knob, where it covers nothing the user is looking at.
void paintDescription(cairo_t* cr, const Gui& gui) {
    char line[DESCRIPTION_MAX + 1];
    gui.describe(line, sizeof line);
    if (!line[0]) return;
    cairo_save(cr);
    vmw::rrect(cr, 590, 56, 494, 28, 5);
    rgb(cr, 12, 13, 15, 0.92);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    rgb(cr, 62, 65, 72);
    cairo_stroke_preserve(cr);
    // A long Q text must not spill onto the output knob.
    cairo_clip(cr);
    rgb(cr, 230, 232, 236);
    vmw::text(cr, line, 600, 75, 12, false, vmw::LEFT);
    cairo_restore(cr);
}

}  // namespace oeqgui
