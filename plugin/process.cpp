// The audio thread's entry: parameter events in, editor records out, then audio.
#include "core/denormals.h"
#include "plugin/boundary.h"

namespace {

// Time 0 places the event at the start of the block; -1 for note, port, channel and key makes the
// value apply to all of them rather than to one voice.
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

// Only records that are not GUI_VALUE reach here, so any kind other than GUI_BEGIN is sent as a
// gesture end.
clap_event_param_gesture_t gestureEvent(const Plugin::GuiEv& e) {
    clap_event_param_gesture_t ev{};
    const uint16_t type = e.kind == GUI_BEGIN ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
    ev.header = {sizeof ev, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    ev.param_id = static_cast<clap_id>(e.id);
    return ev;
}

}  // namespace

// Shared by the params flush and by each process block, so host automation lands in the same store
// either way.
void applyParamEvents(Plugin& p, const clap_input_events_t* in) {
    if (!in || !in->size || !in->get) return;
    const uint32_t n = in->size(in);
    for (uint32_t i = 0; i < n; ++i) {
        const clap_event_header_t* h = in->get(in, i);
        if (!h || h->space_id != CLAP_CORE_EVENT_SPACE_ID || h->type != CLAP_EVENT_PARAM_VALUE) continue;
        // A value event shorter than its struct cannot be read safely.
        if (h->size < sizeof(clap_event_param_value_t)) continue;
        const auto* ev = reinterpret_cast<const clap_event_param_value_t*>(h);
        // Ids at or above the edition's count are skipped, so values[] is never indexed past the
        // edition's parameters.
        if (ev->param_id >= static_cast<clap_id>(p.core.edition.paramCount)) continue;
        // Not sample-accurate: the last value in the list holds for the whole block.
        p.core.values[ev->param_id].store(oeq::clampParam(p.core.edition, static_cast<int>(ev->param_id), ev->value));
        // Setting changed tells the core that the store moved, even when the clamped value equals
        // the old one.
        p.core.changed.store(true);
    }
}

// Without a list that can take events, queued editor records are dropped instead of kept for a
// later block.
void drainGuiEvents(Plugin& p, const clap_output_events_t* out) {
    if (!out || !out->try_push) {
        p.guiEvents.discard();
        return;
    }
    // The output list travels as the drain's void* context; the const_cast only fits that
    // signature, and the lambda reads it back as const.
    p.guiEvents.drain(
        [](void* ctx, const Plugin::GuiEv& e) {
            const auto* list = static_cast<const clap_output_events_t*>(ctx);
            // A refused event is lost; the host owns what it accepts.
            if (e.kind == GUI_VALUE) {
                const clap_event_param_value_t ev = valueEvent(e);
                list->try_push(list, &ev.header);
            } else {
                const clap_event_param_gesture_t ev = gestureEvent(e);
                list->try_push(list, &ev.header);
            }
        },
        const_cast<clap_output_events_t*>(out));
}

// Writes silence to every output buffer, in whichever of the 32- or 64-bit forms it carries, for
// the whole block.
void zeroOut(const clap_process_t* process) {
    if (!process || !process->audio_outputs) return;
    for (uint32_t b = 0; b < process->audio_outputs_count; ++b) {
        const clap_audio_buffer_t& out = process->audio_outputs[b];
        oeq::writeSilence(out.data32, out.data64, out.channel_count, process->frames_count);
    }
}

namespace {

// First input/output buffer with usable data, or null.
const clap_audio_buffer_t* firstBuffer(const clap_audio_buffer_t* bufs, uint32_t count) {
    // Only the first buffer in each direction is ever used; extra ports are ignored.
    return bufs && count > 0 ? bufs : nullptr;
}

void processAudio(Plugin& p, const clap_process_t* process) {
    const clap_audio_buffer_t* in = firstBuffer(process->audio_inputs, process->audio_inputs_count);
    const clap_audio_buffer_t* out = firstBuffer(process->audio_outputs, process->audio_outputs_count);
    // An inactive instance or a missing port still fills its outputs with silence, so the host
    // never hears stale buffer contents.
    if (!p.core.active.load() || !in || !out) {
        zeroOut(process);
        return;
    }
    oeq::BlockIo io;
    io.inChannels = in->channel_count;
    io.in32 = in->data32;
    io.in64 = in->data64;
    io.outChannels = out->channel_count;
    io.out32 = out->data32;
    io.out64 = out->data64;
    p.core.process(io, process->frames_count);
}

}  // namespace

// Events go in before the audio so this block already uses their values. Any exception ends in
// silence, and the status is always CONTINUE.
clap_process_status pl_process(const clap_plugin_t* plugin, const clap_process_t* process) {
    oeq::DenormalGuard fp;
    Plugin* p = self(plugin);
    if (!p || !process) return CLAP_PROCESS_CONTINUE;
    try {
        applyParamEvents(*p, process->in_events);
        drainGuiEvents(*p, process->out_events);
        processAudio(*p, process);
    } catch (...) {
        zeroOut(process);
    }
    return CLAP_PROCESS_CONTINUE;
}

namespace {

// Reports the core's current latency, or 0 when the plug-in pointer gives no instance.
uint32_t g_latency(const clap_plugin_t* plugin) {
    const Plugin* p = self(plugin);
    return p ? p->core.latency() : 0;
}

}  // namespace

const clap_plugin_latency_t EXT_LATENCY = {g_latency};
