// Shared by the boundary's translation units: the record behind a clap_plugin,
// and the parameter event paths that process and flush both run.
#pragma once

#include <string>

#include "clap/clap.h"
#include "plugin/plugin.h"

inline Plugin* self(const clap_plugin_t* plugin) {
    return plugin ? static_cast<Plugin*>(plugin->plugin_data) : nullptr;
}

// Host parameter events into the store: core space, value events, the edition's ids, clamped.
void applyParamEvents(Plugin& p, const clap_input_events_t* in);
// The editor queue into output events, in order; discarded when there is no list.
void drainGuiEvents(Plugin& p, const clap_output_events_t* out);
// Silence into every output channel of the call.
void zeroOut(const clap_process_t* process);
// The plug-in file's path, as the host's entry init gives it, and the factory presets' folder
// installed beside it ("ostrel-eq-presets"); empty when the path is not known.
void rememberPluginPath(const char* path);
std::string factoryPresetDir();

// A host that shows parameters learns of a state or preset load at once, instead of showing
// the old values until each one changes again. Main thread, as a load is; a host without the
// params extension is simply not told.
void rescanParams(const Plugin& p);

// Main thread: the mode chosen (the editor, a state). While active, the host is asked to
// restart the plug-in when the mode is not the one the activation plays; it plays from the
// next activation on.
void choosePhase(Plugin& p, oeq::Phase mode);

// One per edition CLAP offers, in the order of oeqclap::EDITIONS.
extern const clap_plugin_descriptor_t DESCRIPTORS[];
extern const clap_plugin_audio_ports_t EXT_PORTS;
extern const clap_plugin_configurable_audio_ports_t EXT_CAP;
extern const clap_plugin_state_t EXT_STATE;
extern const clap_plugin_latency_t EXT_LATENCY;
extern const clap_plugin_render_t EXT_RENDER;
extern const clap_plugin_params_t EXT_PARAMS;
extern const clap_plugin_preset_load_t EXT_PRESET_LOAD;
extern const clap_preset_discovery_factory_t PRESET_FACTORY;

const clap_plugin_t* create(const clap_plugin_factory_t* factory, const clap_host_t* host, const char* pluginId);

clap_process_status pl_process(const clap_plugin_t* plugin, const clap_process_t* process);
