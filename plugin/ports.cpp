// One main audio port each way; the host may switch either between mono and stereo in the
// stereo edition.
#include <cstdio>
#include <cstring>

#include "plugin/boundary.h"

namespace {

uint32_t ap_count(const clap_plugin_t*, bool) { return 1; }

bool ap_get(const clap_plugin_t* plugin, uint32_t index, bool isInput, clap_audio_port_info_t* info) {
    Plugin* p = self(plugin);
    if (index != 0 || !p || !info) return false;
    std::memset(info, 0, sizeof *info);
    info->id = 0;
    std::snprintf(info->name, sizeof info->name, "%s", isInput ? "Input" : "Output");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    const int32_t n = (isInput ? p->inChannels : p->outChannels).load();
    info->channel_count = static_cast<uint32_t>(n);
    info->port_type = n == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
    info->in_place_pair = CLAP_INVALID_ID;
    return true;
}

// An edition with two control sets needs both channels: it has no mono form.
bool validRequest(const Plugin& p, const clap_audio_port_configuration_request_t& r) {
    if (r.port_index != 0) return false;
    if (r.channel_count == 1)
        return p.core.edition.sets == 1 && (!r.port_type || std::strcmp(r.port_type, CLAP_PORT_MONO) == 0);
    if (r.channel_count == 2) return !r.port_type || std::strcmp(r.port_type, CLAP_PORT_STEREO) == 0;
    return false;
}

bool allValid(const Plugin& p, const clap_audio_port_configuration_request_t* requests, uint32_t count) {
    if (count > 0 && !requests) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!validRequest(p, requests[i])) return false;
    return true;
}

bool cap_can(const clap_plugin_t* plugin, const clap_audio_port_configuration_request_t* requests, uint32_t count) {
    const Plugin* p = self(plugin);
    return p && allValid(*p, requests, count);
}

// All or nothing: every request is checked before the first is applied.
bool cap_apply(const clap_plugin_t* plugin, const clap_audio_port_configuration_request_t* requests,
               uint32_t count) {
    Plugin* p = self(plugin);
    if (!p) return false;
    if (count == 0) return true;
    if (!allValid(*p, requests, count)) return false;
    for (uint32_t i = 0; i < count; ++i)
        (requests[i].is_input ? p->inChannels : p->outChannels).store(static_cast<int32_t>(requests[i].channel_count));
    return true;
}

}  // namespace

const clap_plugin_audio_ports_t EXT_PORTS = {ap_count, ap_get};
const clap_plugin_configurable_audio_ports_t EXT_CAP = {cap_can, cap_apply};
