// The audio thread's entry: parameter events in, editor records out, then audio.
#include <xmmintrin.h>

#include "plugin/boundary.h"

namespace {

// Flush-to-zero and denormals-are-zero for one call, so decaying filter memories
// reach exact zeros instead of the slow denormal range; the caller's mode comes back.
class DenormalGuard {
public:
    DenormalGuard() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040); }
    ~DenormalGuard() { _mm_setcsr(saved_); }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    unsigned int saved_;
};

clap_event_param_value_t valueEvent(const Plugin::GuiEv& e) {
    clap_event_param_value_t ev{};
    ev.header = {sizeof ev, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    ev.param_id = static_cast<clap_id>(e.id);
    ev.cookie = nullptr;
    ev.note_id = -1;
    ev.port_index = -1;
    ev.channel = -1;
    ev.key = -1;
    ev.value = e.value;
    return ev;
}

clap_event_param_gesture_t gestureEvent(const Plugin::GuiEv& e) {
    clap_event_param_gesture_t ev{};
    const uint16_t type = e.kind == GUI_BEGIN ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
    ev.header = {sizeof ev, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    ev.param_id = static_cast<clap_id>(e.id);
    return ev;
}

}  // namespace

void applyParamEvents(Plugin& p, const clap_input_events_t* in) {
    if (!in || !in->size || !in->get) return;
    const uint32_t n = in->size(in);
    for (uint32_t i = 0; i < n; ++i) {
        const clap_event_header_t* h = in->get(in, i);
        if (!h || h->space_id != CLAP_CORE_EVENT_SPACE_ID || h->type != CLAP_EVENT_PARAM_VALUE) continue;
        // A value event shorter than its struct cannot be read safely.
        if (h->size < sizeof(clap_event_param_value_t)) continue;
        const auto* ev = reinterpret_cast<const clap_event_param_value_t*>(h);
        if (ev->param_id >= PARAM_COUNT) continue;
        // Not sample-accurate: the last value in the list holds for the whole block.
        p.values[ev->param_id].store(clampParam(static_cast<int>(ev->param_id), ev->value));
        p.changed.store(true);
    }
}

void drainGuiEvents(Plugin& p, const clap_output_events_t* out) {
    std::lock_guard<std::mutex> lock(p.evLock);
    if (!out || !out->try_push) {
        p.guiEvents.clear();
        return;
    }
    while (!p.guiEvents.empty()) {
        const Plugin::GuiEv e = p.guiEvents.front();
        p.guiEvents.pop_front();
        // A refused event is lost; the host owns what it accepts.
        if (e.kind == GUI_VALUE) {
            const clap_event_param_value_t ev = valueEvent(e);
            out->try_push(out, &ev.header);
        } else {
            const clap_event_param_gesture_t ev = gestureEvent(e);
            out->try_push(out, &ev.header);
        }
    }
}

void zeroOut(const clap_process_t* process) {
    if (!process || !process->audio_outputs) return;
    const uint32_t n = process->frames_count;
    for (uint32_t b = 0; b < process->audio_outputs_count; ++b) {
        const clap_audio_buffer_t& buf = process->audio_outputs[b];
        for (uint32_t c = 0; c < buf.channel_count; ++c) {
            if (buf.data32) {
                if (float* d = buf.data32[c])
                    for (uint32_t i = 0; i < n; ++i) d[i] = 0.0f;
            } else if (buf.data64) {
                if (double* d = buf.data64[c])
                    for (uint32_t i = 0; i < n; ++i) d[i] = 0.0;
            }
        }
    }
}

void activateProcessing(Plugin& p, double rate, uint32_t maxFrames) {
    p.sampleRate = rate;
    p.channels[0].prepare(rate);
    p.channels[1].prepare(rate);
    p.bufL.assign(static_cast<size_t>(maxFrames) + 16, 0.0f);
    p.bufR.assign(static_cast<size_t>(maxFrames) + 16, 0.0f);
}

clap_process_status pl_process(const clap_plugin_t* plugin, const clap_process_t* process) {
    DenormalGuard fp;
    Plugin* p = self(plugin);
    if (!p || !process) return CLAP_PROCESS_CONTINUE;
    try {
        applyParamEvents(*p, process->in_events);
        drainGuiEvents(*p, process->out_events);
        // The audio path arrives with the equalizer engine; until then the block is silent.
        zeroOut(process);
    } catch (...) {
        zeroOut(process);
    }
    return CLAP_PROCESS_CONTINUE;
}
