// create, the plug-in table and its lifecycle, and the extension lookup.
#include <cstring>

#include "dsp/controls.h"
#include "plugin/boundary.h"
#include "plugin/clap_editions.h"
#include "plugin/editor.h"

namespace {

bool pl_init(const clap_plugin_t*) { return true; }

void pl_destroy(const clap_plugin_t* plugin) {
    Plugin* p = self(plugin);
    if (!p) return;
    // The editor and its X connection go before the record; queued editor records
    // are discarded with the queue.
    try {
        editorShutdown(*p);
    } catch (...) {
    }
    delete p;
}

bool pl_activate(const clap_plugin_t* plugin, double rate, uint32_t, uint32_t maxFrames) {
    Plugin* p = self(plugin);
    if (!p) return false;
    try {
        p->core.activateProcessing(rate, maxFrames);
    } catch (...) {
        return false;  // the buffers or the engine could not be had; the host keeps us inactive
    }
    p->activePhase = p->core.playing();
    p->core.needsReset.store(true);
    p->core.active.store(true);
    return true;
}

void pl_deactivate(const clap_plugin_t* plugin) {
    if (Plugin* p = self(plugin)) p->core.active.store(false);
}

bool pl_start(const clap_plugin_t* plugin) {
    if (Plugin* p = self(plugin)) p->core.needsReset.store(true);
    return true;
}

void pl_stop(const clap_plugin_t*) {}

void pl_reset(const clap_plugin_t* plugin) {
    if (Plugin* p = self(plugin)) p->core.needsReset.store(true);
}

void pl_main(const clap_plugin_t*) {}

struct ExtEntry {
    const char* id;
    const void* table;
};

const void* pl_ext(const clap_plugin_t*, const char* id) {
    if (!id) return nullptr;
    static const ExtEntry EXTS[] = {
        {CLAP_EXT_GUI, &EXT_GUI},
        {CLAP_EXT_TIMER_SUPPORT, &EXT_TIMER},
        {CLAP_EXT_LATENCY, &EXT_LATENCY},
        {CLAP_EXT_RENDER, &EXT_RENDER},
        {CLAP_EXT_PARAMS, &EXT_PARAMS},
        {CLAP_EXT_AUDIO_PORTS, &EXT_PORTS},
        {CLAP_EXT_CONFIGURABLE_AUDIO_PORTS, &EXT_CAP},
        {CLAP_EXT_CONFIGURABLE_AUDIO_PORTS_COMPAT, &EXT_CAP},
        {CLAP_EXT_STATE, &EXT_STATE},
        {CLAP_EXT_PRESET_LOAD, &EXT_PRESET_LOAD},
        {CLAP_EXT_PRESET_LOAD_COMPAT, &EXT_PRESET_LOAD},
    };
    for (const ExtEntry& e : EXTS)
        if (std::strcmp(id, e.id) == 0) return e.table;
    return nullptr;
}

}  // namespace

const clap_plugin_t* create(const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId) {
    if (!pluginId) return nullptr;
    int k = 0;
    while (k < oeqclap::EDITION_COUNT && std::strcmp(pluginId, oeqclap::EDITIONS[k].id) != 0) ++k;
    if (k == oeqclap::EDITION_COUNT) return nullptr;
    Plugin* p = nullptr;
    try {
        p = new Plugin(*oeqclap::EDITIONS[k].edition);
    } catch (...) {
        return nullptr;  // no memory for the instance or its delay lines
    }
    p->host = host;
    p->clap = {&DESCRIPTORS[k], p, pl_init, pl_destroy, pl_activate, pl_deactivate, pl_start, pl_stop, pl_reset,
               pl_process, pl_ext, pl_main};
    return &p->clap;
}
