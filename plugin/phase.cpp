// The phase mode at the CLAP boundary. The linear mode's latency is not the analog mode's, and
// a CLAP plug-in's latency may change only in activate: a change of mode while active asks the
// host to restart the plug-in and plays from that activation on. Offline, as the render
// extension tells it, the linear engine designs every kernel before the audio it applies to.
#include "plugin/boundary.h"

void choosePhase(Plugin& p, oeq::Phase mode) {
    p.core.phase.store(mode);
    if (p.core.active.load() && mode != p.activePhase && p.host && p.host->request_restart)
        p.host->request_restart(p.host);
}

namespace {

// Nothing here needs real time: offline the engine simply designs in place.
bool rn_has_hard_realtime_requirement(const clap_plugin_t*) { return false; }

bool rn_set(const clap_plugin_t* plugin, clap_plugin_render_mode mode) {
    Plugin* p = self(plugin);
    if (!p || (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE)) return false;
    p->core.offline.store(mode == CLAP_RENDER_OFFLINE);
    return true;
}

}  // namespace

const clap_plugin_render_t EXT_RENDER = {rn_has_hard_realtime_requirement, rn_set};
