// The clap.params table.
#include "plugin/params.h"

#include <cstdio>
#include <cstring>

#include "plugin/boundary.h"
#include "plugin/plugin.h"

namespace {

uint32_t par_count(const clap_plugin_t*) { return PARAM_COUNT; }

bool par_info(const clap_plugin_t*, uint32_t index, clap_param_info_t* info) {
    if (index >= PARAM_COUNT || !info) return false;
    const ParamDesc& d = PD[index];
    std::memset(info, 0, sizeof *info);
    info->id = index;
    info->flags = d.valueNames ? (CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_ENUM)
                               : CLAP_PARAM_IS_AUTOMATABLE;
    info->cookie = nullptr;
    std::snprintf(info->name, sizeof info->name, "%s", d.name);
    std::snprintf(info->module, sizeof info->module, "%s", PARAM_MODULE);
    info->min_value = d.min;
    info->max_value = d.max;
    info->default_value = d.def;
    return true;
}

bool par_value(const clap_plugin_t* plugin, clap_id id, double* out) {
    if (id >= PARAM_COUNT) return false;
    Plugin* p = self(plugin);
    if (!p || !out) return false;
    *out = p->values[id].load();
    return true;
}

bool par_v2t(const clap_plugin_t* plugin, clap_id id, double value, char* buf, uint32_t size) {
    if (id >= PARAM_COUNT) return false;
    Plugin* p = self(plugin);
    if (!p) return false;
    // The gain texts follow the range switch in the store, never the value formatted.
    return paramText(static_cast<int>(id), value, p->values[P_RANGE].load(), buf, size);
}

bool par_t2v(const clap_plugin_t*, clap_id id, const char* text, double* out) {
    if (id >= PARAM_COUNT) return false;
    return paramParse(static_cast<int>(id), text, out);
}

void par_flush(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out) {
    Plugin* p = self(plugin);
    if (!p) return;
    try {
        applyParamEvents(*p, in);
        drainGuiEvents(*p, out);
    } catch (...) {
        // Nothing may escape into the host; the next flush or block drains what is left.
    }
}

}  // namespace

const clap_plugin_params_t EXT_PARAMS = {par_count, par_info, par_value, par_v2t, par_t2v, par_flush};
