// The CLAP instance record: the format-independent core, held as the LV2 boundary holds
// it, with the CLAP host-boundary fields and the editor's.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/edit_queue.h"
#include "core/processor.h"
#include "clap/clap.h"

namespace oeqgui {
class Gui;
}
struct _XDisplay;

struct Plugin {
    explicit Plugin(const oeq::Edition& edition) : core(edition) {}

    // One editor action waiting for the host.
    using GuiEv = oeq::EditRecord;

    std::atomic<int32_t> inChannels{2};
    std::atomic<int32_t> outChannels{2};
    clap_plugin_t clap{};
    const clap_host_t* host = nullptr;
    // Parameter store, processing state and the analyser's feed.
    oeq::Processor core;
    // The mode the last activation plays; main thread.
    oeq::Phase activePhase = oeq::Phase::Analog;

    oeqgui::Gui* gui = nullptr;
    _XDisplay* display = nullptr;
    clap_id timerId = CLAP_INVALID_ID;
    // The editor's writers hold evLock while they decide and queue an edit; the host's
    // drain never takes it (guiEvents is made for a reader that never waits).
    std::mutex evLock;                    // guards gestureParam and the writing end of guiEvents
    std::recursive_mutex guiLock;         // guards the editor objects
    oeq::EditQueue guiEvents;
    int32_t gestureParam = -1;
    double width = 1400.0;
    double height = 0.0;
    std::string statusTail;
    std::string status;
    int32_t statusAge = 0;
    // The editor's MATCH learning: the learn start the feed was last asked for, the request's
    // number, and whether a block has served it (the ring then holds the input).
    uint32_t learnSession = 0;
    uint32_t learnAsked = 0;
    bool learnReady = false;
};

enum GuiEvKind : int32_t { GUI_VALUE = oeq::EDIT_VALUE, GUI_BEGIN = oeq::EDIT_BEGIN, GUI_END = oeq::EDIT_END };
