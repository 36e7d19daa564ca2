// The editor object: one per plug-in instance. It knows the layout, turns pointer
// input into parameter writes and paints whole frames into any cairo context; it
// reaches the plug-in only through the callbacks the window glue installs.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ab.h"
#include "core/editions.h"
#include "core/phase.h"
#include "gui/analyser.h"
#include "gui/match.h"

struct _XDisplay;

namespace oeqgui {

class Gui {
public:
    Gui() = default;
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // What the editor is for: a front per control set, and the edition's parameter ids.
    const oeq::Edition* edition = &oeq::STEREO_EDITION;
    _XDisplay* display = nullptr;
    unsigned long window = 0;  // X window id, 0 while there is none
    unsigned long parent = 0;
    cairo_surface_t* surface = nullptr;
    cairo_surface_t* panel = nullptr;  // the fronts' picture (frontsPicture), 2000 × 240 per front, RGB24
    int32_t width = 0, height = 0;
    std::function<double(int)> getParam;
    std::function<void(int, double)> setParam;
    std::function<std::string()> statusText;
    std::function<void(int, bool)> gesture;
    // The first (or only) control set's response and the EQ-out reference.
    std::function<void(std::vector<double>&, std::vector<double>&)> curves;
    // The second control set's response, for the editions that have one.
    std::function<void(std::vector<double>&)> secondCurve;
    // COMPARE: the format's glue plays the plug-in's input at the loudness of its output while
    // on (never a parameter, never saved), and tells by how much the setting changes loudness,
    // in LU (short-term, output against input; NaN while it cannot tell). Either may be unset.
    std::function<void(bool)> setCompare;
    std::function<double()> loudnessChange;
    // The phase mode: the instance's, which is no parameter, through the format's glue: getPhase
    // answers the mode chosen, setPhase chooses one, linearLatency tells the linear mode's
    // latency at the host's rate in seconds (NaN while it cannot tell). Without getPhase and
    // setPhase the control row has no LINEAR key.
    std::function<oeq::Phase()> getPhase;
    std::function<void(oeq::Phase)> setPhase;
    std::function<double()> linearLatency;
    // A/B: the instance's kept setting and which slot is heard, through the format's glue;
    // getKept answers false while it is not known (an LV2 editor before the plug-in has told
    // it). Either may be unset: then there is no A/B.
    std::function<bool(oeq::KeptSetting&)> getKept;
    std::function<void(const oeq::KeptSetting&)> setKept;
    std::vector<double> curveNow;
    std::vector<double> curveFlat;
    std::vector<double> curveSecond;
    std::string curveKey;
    int32_t dragKnob = -1;
    double dragY = 0.0;
    double dragPos = 0.0;
    int32_t hover = -1;
    bool tipShown = false;
    double lastClickTime = 0.0;
    int32_t lastClickKnob = -2;
    cairo_surface_t* panelScaled = nullptr;
    double panelScaledAt = 0.0;
    std::string lastKey;
    // Host size following (platform/window.h, followHostSize): off unless a format's
    // host resizes the editor's parent instead of asking first.
    bool followsHost = false;
    unsigned long resizeSerial = 0;  // X request that last resized the window
    std::function<void(int32_t, int32_t)> sizeFollowed;  // told the size after following the host
    // The live spectrum behind the response curve, fed by the format's glue while the
    // analyser is on.
    Analyser analyser;
    // The MATCH control: what its steps learned from the plug-in's input, and the fit.
    Match match;

    // Panel model. A knob is named by its item code: a panel knob on either front, or (for
    // setKnob) the output knob.
    double knobPos(int knob) const;
    int range() const;
    void knobText(int knob, char* buf, unsigned long size) const;
    void setKnob(int knob, double pos);
    void moveSwitch(int step);
    // The LISTEN switch of the editions with two control sets: 0 both, 1 the first set's
    // half only, 2 the second's.
    bool hasListen() const { return edition->sets == 2; }
    int listen() const;
    void moveListen(int step);
    int hitKnob(double x, double y) const;
    int hitBtn(double x, double y) const;
    // Whether the frame shows the spectrum: the user's switch, spectra handed over to be
    // shown, or a MATCH step learning (the analyser then shows what it learns).
    bool analyserOn() const;
    // LINEAR: whether the control row has the key, the mode it shows, and a click on it.
    bool hasPhase() const { return getPhase && setPhase; }
    oeq::Phase phase() const { return getPhase ? getPhase() : oeq::Phase::Analog; }
    void togglePhase();
    // The MATCH step under a point, or -1.
    int hitMatch(double x, double y) const;
    // A click on a MATCH step; APPLY starts the fit from the current values.
    bool pressMatch(int step);
    // The plug-in's input for a learning MATCH step: the first half (or the only one) and the
    // second, which an edition with one control set does not have.
    void learnFeed(const float* first, const float* second, size_t n);
    // Once per editor tick, in every format: a finished fit goes to the knobs as one gesture
    // per changed control (never the output level or Listen), once no drag holds a gesture
    // open, after the setting it replaces has gone to the slot not heard. Returns whether
    // anything was written.
    bool matchTick();
    // Once per editor tick, in every format: matchTick() and the notes' ageing. (COMPARE is
    // off whenever an editor opens: each format's glue tells the plug-in so as it opens.)
    // Returns whether anything was written.
    bool tick();

    // A/B. Whether the kept setting is known, and it.
    bool kept(oeq::KeptSetting& k) const;
    // Hears `slot`: the setting heard now becomes the kept one, and the kept one reaches the
    // host as one gesture per changed control. False when that slot is heard already, the
    // kept setting is not known, or a drag holds a gesture open.
    bool hearSlot(int slot);
    // COPY: the setting heard into the other slot, so that A = B. No host edit.
    bool copySetting();
    // COMPARE: on while the key is held, or latched by a click (press and release within
    // COMPARE_CLICK_MS); a click while latched turns it off. Tells setCompare of each change.
    static constexpr unsigned long COMPARE_CLICK_MS = 250;
    bool compareOn() const { return compareOn_; }
    void pressCompare(unsigned long timeMs);
    void releaseCompare(unsigned long timeMs);
    // The loudness the setting adds, in LU, as loudnessChange tells it; NaN while unknown.
    double loudnessFigure() const;
    // MATCH LEVEL: OUTPUT less the figure as shown (one decimal), within the knob's range, as
    // one gesture. Nothing while the figure is unknown, or while the meters have not yet had
    // the time to measure the last MATCH LEVEL (LEVEL_SETTLE_TICKS).
    static constexpr int LEVEL_SETTLE_TICKS = 105;
    bool canMatchLevel() const;
    bool matchLevel();
    // A key of the strip under a point (StripKey), or -1; a MATCH step or a key as a hover
    // item (ITEM_MATCH_STEP0 …, ITEM_KEY0 …), or ITEM_NONE.
    int hitKey(double x, double y) const;
    int hitStripItem(double x, double y) const;
    // What the status line shows now, and whether it is a note rather than the figures: MATCH's
    // hint, else the note of the last key (COPY, MATCH LEVEL), else MATCH's introduction while
    // the editor is new, else the processing figures.
    std::string headline(bool* note = nullptr) const;
    // How long a key's note stays: about five seconds of ticks.
    static constexpr int NOTE_TICKS = 150;

    // Painting.
    void drawTo(cairo_t* cr);
    // The one-line description of the dragged or hovered item; empty when there is none.
    void describe(char* buf, unsigned long size) const;
    // The description of a MATCH step or a key (hitStripItem); false for any other item.
    bool describeStripItem(int item, char* buf, unsigned long size) const;

    // Pointer input in window pixels, as the pump dispatches it. Each returns whether
    // the frame must be repainted.
    bool onPress(double x, double y, unsigned long timeMs);
    bool onRelease(unsigned long timeMs);
    bool onWheel(bool up, double x, double y);
    bool onMotion(double x, double y);
    bool onLeave();
    // The redraw key: everything a frame shows that can change between ticks.
    void changeKey(char* buf, unsigned long size) const;

    // Drains the window's X events and repaints when the key changed (X glue).
    void pump();

    // Scales of the two layout systems at the current width.
    double panelScale() const { return width / 2000.0; }
    double stripScale() const { return width / 1200.0; }
    int fronts() const { return edition->sets; }
    // Window y of the strip: under the last front.
    double stripTop() const;
    // Knob position and parameter of an item code (panel knob or output knob).
    double itemPos(int item) const;
    int itemParam(int item) const;

private:
    void showNote(const std::string& text);
    void switchCompare(bool on);

    bool compareOn_ = false;
    bool compareHeld_ = false;
    bool compareWasOn_ = false;  // before the press that holds it
    unsigned long comparePressMs_ = 0;
    int levelSettle_ = 0;
    std::string note_;
    int noteTicks_ = 0;
};

}  // namespace oeqgui
