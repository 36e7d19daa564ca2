// The clap.params table over the edition's parameter table.
#include <cstdio>
#include <cstring>

#include "plugin/boundary.h"
#include "plugin/plugin.h"

namespace {

// The edition's parameter count; 0 without an instance.
uint32_t countOf(const Plugin* p) { return p ? static_cast<uint32_t>(p->core.edition.paramCount) : 0; }

uint32_t par_count(const clap_plugin_t* plugin) { return countOf(self(plugin)); }

bool par_info(const clap_plugin_t* plugin, uint32_t index, clap_param_info_t* info) {
    const Plugin* p = self(plugin);
    if (index >= countOf(p) || !info) return false;
    const oeq::ParamDesc& d = p->core.edition.params[index];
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
    Plugin* p = self(plugin);
    if (id >= countOf(p) || !out) return false;
    *out = p->core.values[id].load();
    return true;
}

bool par_v2t(const clap_plugin_t* plugin, clap_id id, double value, char* buf, uint32_t size) {
    Plugin* p = self(plugin);
    if (id >= countOf(p)) return false;
    // The gain texts follow the range switch in the store, never the value formatted.
    return oeq::paramText(p->core.edition, static_cast<int>(id), value, p->core.values[oeq::P_RANGE].load(), buf, size);
}

bool par_t2v(const clap_plugin_t* plugin, clap_id id, const char* text, double* out) {
    Plugin* p = self(plugin);
    if (id >= countOf(p)) return false;
    // A typed gain in dB means what the gain texts show, which follows the store's range.
    return oeq::paramParse(p->core.edition, static_cast<int>(id), text, p->core.values[oeq::P_RANGE].load(), out);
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

void rescanParams(const Plugin& p) {
    if (!p.host || !p.host->get_extension) return;
    const auto* hp = static_cast<const clap_host_params_t*>(p.host->get_extension(p.host, CLAP_EXT_PARAMS));
    if (hp && hp->rescan) hp->rescan(p.host, CLAP_PARAM_RESCAN_VALUES);
}

const clap_plugin_params_t EXT_PARAMS = {par_count, par_info, par_value, par_v2t, par_t2v, par_flush};
