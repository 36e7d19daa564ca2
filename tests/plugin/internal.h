// An instance made in-process through the entry, with its record in reach.
#pragma once

#include "plugin/boundary.h"

extern "C" const clap_plugin_entry_t clap_entry;

struct LocalInstance {
    // The first descriptor's plug-in (the stereo edition) unless another id is given.
    explicit LocalInstance(const clap_host_t* host, const char* id = nullptr) {
        const auto* f = static_cast<const clap_plugin_factory_t*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
        plugin = f->create_plugin(f, host, id ? id : f->get_plugin_descriptor(f, 0)->id);
        plugin->init(plugin);
        rec = static_cast<Plugin*>(plugin->plugin_data);
    }
    ~LocalInstance() {
        if (rec->core.active.load()) plugin->deactivate(plugin);
        plugin->destroy(plugin);
    }
    LocalInstance(const LocalInstance&) = delete;
    LocalInstance& operator=(const LocalInstance&) = delete;

    const clap_plugin_t* plugin = nullptr;
    Plugin* rec = nullptr;
};
