// The instance record. Field order is part of the design: host-boundary fields,
// the processing fields, then the editor's.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "dsp/channel.h"
#include "dsp/setting.h"
#include "plugin/clap.h"
#include "plugin/params.h"

namespace oeqgui {
class Gui;
}
struct _XDisplay;

struct Plugin {
    // One editor action waiting for the host.
    struct GuiEv {
        int32_t id;
        double value;  // 0 in gesture records
        int32_t kind;  // GUI_VALUE, GUI_BEGIN or GUI_END
    };

    std::atomic<int32_t> inChannels{2};
    std::atomic<int32_t> outChannels{2};
    clap_plugin_t clap{};
    const clap_host_t* host = nullptr;

    double sampleRate = 48000.0;
    oeq::Channel channels[2];
    std::atomic<double> values[PARAM_COUNT];
    std::atomic<bool> changed{true};
    std::atomic<bool> needsReset{true};
    std::atomic<bool> active{false};
    std::atomic<double> cpuShare{0.0};
    std::vector<float> bufL, bufR;
    double gainTarget = 1.0;
    double gainNow = -1.0;  // negative: the next block starts at the target, no glide
    int64_t silentSamples = 0;
    std::atomic<bool> idle{false};
    oeq::Setting setting;

    oeqgui::Gui* gui = nullptr;
    _XDisplay* display = nullptr;
    clap_id timerId = CLAP_INVALID_ID;
    std::mutex evLock;                    // guards guiEvents and gestureParam
    std::recursive_mutex guiLock;         // guards the editor objects
    std::deque<GuiEv> guiEvents;
    int32_t gestureParam = -1;
    double width = 1400.0;
    double height = 0.0;
    std::string statusTail;
    std::string status;
    int32_t statusAge = 0;

    Plugin();
    // The equalizer setting from the store, each parameter read once.
    oeq::Setting target() const;
};

enum GuiEvKind : int32_t { GUI_VALUE = 0, GUI_BEGIN = 1, GUI_END = 2 };
