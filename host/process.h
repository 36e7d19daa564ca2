#pragma once
// One call of plugin->process with host-owned buffers and event lists.

#include "clap/clap.h"

#include <cstdint>

namespace oeqhost {

class AudioBuffer;
class InputEvents;
class OutputEvents;

// Fills a clap_process_t: a null argument gives a null pointer (and a count of 0 for the buffers),
// which lets robustness tests send what a careless host might.
clap_process_t makeProcess(AudioBuffer* in, AudioBuffer* out, uint32_t frames, const InputEvents* inEvents,
                           OutputEvents* outEvents, int64_t steadyTime = -1);

clap_process_status process(const clap_plugin_t* plugin, AudioBuffer* in, AudioBuffer* out, uint32_t frames,
                            const InputEvents* inEvents, OutputEvents* outEvents, int64_t steadyTime = -1);

}  // namespace oeqhost
