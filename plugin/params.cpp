// The clap.params table.

#include <cstdio>
#include <cstring>

#include "plugin/boundary.h"
#include "plugin/plugin.h"

namespace {

uint32_t par_count(const clap_plugin_t*) { return oeq::PARAM_COUNT; }

bool par_info(const clap_plugin_t*, uint32_t index, clap_param_info_t* info) {
    if (index >= oeq::PARAM_COUNT || !info) return false;
    const oeq::ParamDesc& d = oeq::PD[index];
    std::memset(info, 0, sizeof *info);
    info->id = index;
    info->flags = d.valueNames ? (CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_ENUM)
                               : CLAP_PARAM_IS_AUTOMATABLE;
    info->cookie = nullptr;
    std::snprintf(info->name, sizeof info->name, "%s", d.name);
    std::snprintf(info->module, sizeof info->module, "%s", oeq::PARAM_MODULE);
    info->min_value = d.min;
    info->max_value = d.max;
    info->default_value = d.def;
    return true;
}

bool par_value(const clap_plugin_t* plugin, clap_id id, double* out) {
    if (id >= oeq::PARAM_COUNT) return false;
    Plugin* p = self(plugin);
    if (!p || !out) return false;
    *out = p->core.values[id].load();
    return true;
}

bool par_v2t(const clap_plugin_t* plugin, clap_id id, double value, char* buf, uint32_t size) {
    if (id >= oeq::PARAM_COUNT) return false;
    Plugin* p = self(plugin);
    if (!p) return false;
    // The gain texts follow the range switch in the store, never the value formatted.
    return oeq::paramText(static_cast<int>(id), value, p->core.values[oeq::P_RANGE].load(), buf, size);
}

bool par_t2v(const clap_plugin_t* plugin, clap_id id, const char* text, double* out) {
    if (id >= oeq::PARAM_COUNT) return false;
    Plugin* p = self(plugin);
    if (!p) return false;
    // A typed gain in dB means what the gain texts show, which follows the store's range.
    return oeq::paramParse(static_cast<int>(id), text, p->core.values[oeq::P_RANGE].load(), out);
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
