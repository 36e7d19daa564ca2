/*
 * Builds a clap_process_t from host-owned objects and calls the plug-in's process once. There is
 * at most one audio port in each direction, and no transport is given. process() calls
 * plugin->process directly, with no check of Instance's active or processing state.
 */
#include "host/process.h"

#include "host/audio.h"
#include "host/events.h"

namespace oeqhost {

clap_process_t makeProcess(AudioBuffer* in, AudioBuffer* out, uint32_t frames, const InputEvents* inEvents,
                           OutputEvents* outEvents, int64_t steadyTime) {
    clap_process_t p{};
    p.steady_time = steadyTime;
    p.frames_count = frames;
    // A null transport tells the plug-in that no timeline information is available for this block.
    p.transport = nullptr;
    p.audio_inputs = in ? in->buffer() : nullptr;
    p.audio_outputs = out ? out->buffer() : nullptr;
    p.audio_inputs_count = in ? 1 : 0;
    p.audio_outputs_count = out ? 1 : 0;
    p.in_events = inEvents ? inEvents->list() : nullptr;
    p.out_events = outEvents ? outEvents->list() : nullptr;
    return p;
}

clap_process_status process(const clap_plugin_t* plugin, AudioBuffer* in, AudioBuffer* out, uint32_t frames,
                            const InputEvents* inEvents, OutputEvents* outEvents, int64_t steadyTime) {
    const clap_process_t p = makeProcess(in, out, frames, inEvents, outEvents, steadyTime);
    return plugin->process(plugin, &p);
}

}  // namespace oeqhost
