// What an LV2 host hands the editor at instantiation, read once: the window to embed
// in, the optional resize and touch functions, the URID map, and the host rate if the
// host tells it.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

namespace oeqlv2 {

struct UiFeatures {
    unsigned long parent = 0;             // ui:parent, an X window id; 0 when not given
    const LV2UI_Resize* resize = nullptr;  // ui:resize, when usable
    const LV2UI_Touch* touch = nullptr;    // ui:touch, when usable
    const LV2_URID_Map* map = nullptr;     // urid:map, when usable: the analyser's messages need it
    bool rateKnown = false;               // opts:options carried a usable param:sampleRate
    double sampleRate = 0.0;
};

// Tolerates a null list, null entries, features without data or functions, and options
// of unexpected types or sizes: whatever is unusable counts as not given.
UiFeatures readUiFeatures(const LV2_Feature* const* features);

}  // namespace oeqlv2
