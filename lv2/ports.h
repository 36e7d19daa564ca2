// The LV2 edition's port map and identifiers, shared by the DSP binary, the UI binary and
// the description generator. The sixteen parameters come first, so a control port's
// index is its parameter id.
#pragma once

#include <cstdint>

#include "plugin/params.h"

namespace oeqlv2 {

#define OEQ_LV2_URI "http://velmora.net/plugins/ostrel-eq"
constexpr const char* STEREO_URI = OEQ_LV2_URI "#stereo";
constexpr const char* MONO_URI = OEQ_LV2_URI "#mono";
constexpr const char* UI_URI = OEQ_LV2_URI "#ui";

// Control outputs after the parameters: the reported latency and the figures of the
// editor's status line.
enum Port : uint32_t {
    PORT_LATENCY = PARAM_COUNT,  // 16: samples, lv2:reportsLatency
    PORT_CPU,                    // 17: filtering's share of real time, 0…1 and more
    PORT_IDLE,                   // 18: 1 while processing is suspended on silent input
    PORT_AUDIO,                  // 19: first audio port
};

// Audio ports: stereo in L, in R, out L, out R; mono in, out.
inline uint32_t audioIn(uint32_t channel) { return PORT_AUDIO + channel; }
inline uint32_t audioOut(uint32_t channel, uint32_t channels) { return PORT_AUDIO + channels + channel; }
inline uint32_t portCount(uint32_t channels) { return PORT_AUDIO + 2 * channels; }

}  // namespace oeqlv2
