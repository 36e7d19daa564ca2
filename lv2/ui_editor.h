// The LV2 editor's model side, without X: the editor object wired to the UI's own copy
// of the parameter values, to the host's write and touch functions, and to the status
// figures the processing reports through its output ports. One UI serves every edition's
// plug-in; it is made for the edition of the plug-in the host asks it for.
#pragma once

#include <lv2/ui/ui.h>

#include <cstdint>

#include "core/editions.h"
#include "core/params.h"
#include "gui/edit_link.h"
#include "gui/gui.h"
#include "gui/status.h"
#include "lv2/compare.h"
#include "lv2/feed.h"
#include "lv2/kept_message.h"
#include "lv2/phase.h"
#include "lv2/ports.h"
#include "lv2/ui_features.h"

namespace oeqlv2 {

// An edit as the host hears it: the written port values inside ui:touch begin and end.
// Without ui:touch only the values go. A parameter's port index is its id.
class HostLink final : public oeqgui::EditLink {
public:
    HostLink(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch)
        : write_(write), controller_(controller), touch_(touch) {}
    void beginEdit(int id) override;
    void adjustEdit(int id, double value) override;
    void endEdit(int id) override;

private:
    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    const LV2UI_Touch* touch_;
};

class UiEditor {
public:
    UiEditor(const oeq::Edition& edition, LV2UI_Write_Function write, LV2UI_Controller controller,
             const UiFeatures& features);
    UiEditor(const UiEditor&) = delete;
    UiEditor& operator=(const UiEditor&) = delete;

    oeqgui::Gui& gui() { return gui_; }
    const oeq::Edition& edition() const { return edition_; }
    // A host's port_event: parameter values (clamped) and the status figures, one float
    // (format 0) each; and the analyser's feed, COMPARE's figure and the kept A/B setting on the
    // notify port, as atom:eventTransfer. Anything else is ignored.
    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // Once per host idle call, before the pump: publishes the status line, writes a finished
    // MATCH fit to the knobs and tells the plug-in when the analyser was switched.
    void tick();
    // Asks the plug-in for the analyser's feed (its input's halves while a MATCH step learns),
    // or tells it to stop, when that differs from what the plug-in was last told. Without the
    // host's URID map there is nothing to ask with, and the spectrum stays empty.
    void syncAnalyser();
    // The editor goes away: the plug-in stops feeding it.
    void stopAnalyser();
    // The editor goes away: a drag still open ends the host's gesture.
    void endOpenGesture();
    // COMPARE is off whenever the editor opens, and the loudness meters run while it is open:
    // the plug-in is told so when it opens and when it goes away.
    void openCompare();
    void closeCompare();
    // The phase mode lives in the plug-in, which the editor asks for it when it opens; LINEAR
    // shows it once the plug-in has told it (analog until then), and a click sends the request.
    void askPhase();
    // Asks the plug-in for the kept A/B setting, which the editor does not know until the
    // plug-in answers (without the host's URID map, never: there is then no A/B).
    void askKept();

private:
    void setParam(int id, double value);
    template <typename Build>
    void sendMessage(Build build);
    void sendAnalyser(bool on, bool inputHalves);
    void readFeed(const void* buffer, uint32_t size);
    void wireCompare();
    void sendCompare(bool compare, bool measure);
    void wirePhase();
    void sendPhase(const PhaseRequest& request);
    void sendKept(const oeq::KeptSetting& kept);

    struct Urids {
        LV2_URID eventTransfer = 0, boolean = 0;
        LV2_URID analyser = 0, analyserOn = 0, analyserInput = 0;
        FeedUrids feed;
        CompareUrids compare;
        KeptUrids kept;
        PhaseUrids phase;
    };

    const oeq::Edition& edition_;
    PortMap ports_;
    HostLink link_;
    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    const LV2_URID_Map* map_;
    Urids urid_;
    bool feedAsked_ = false;  // what the plug-in was last told
    bool inputAsked_ = false;
    double loudnessChange_;  // the plug-in's last figure
    PhaseNotice phase_;      // the plug-in's last notice, or the mode the editor last asked for
    bool phaseKnown_ = false;
    double values_[oeq::MAX_PARAMS];
    // The plug-in's kept A/B setting as it last told it, or as the editor last told the plug-in.
    oeq::KeptSetting kept_;
    bool keptKnown_ = false;
    int32_t gestureOpen_ = -1;
    oeqgui::StatusFigures figures_;
    oeqgui::StatusShown status_;
    oeqgui::Gui gui_;
};

}  // namespace oeqlv2
