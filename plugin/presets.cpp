// clap.preset-discovery-factory: one provider that lists the factory presets and the user's
// preset files, and clap.preset-load, which loads either into an instance. The provider needs
// no instance, opens no window and only reads files.
//
// The factory presets come as files too, one preset each, in a folder installed beside the
// plug-in file: some indexers take only one preset per container, and a file per preset is
// what every host reads. A factory preset is still loaded by its key when a host asks so.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "core/identity.h"
#include "core/presets.h"
#include "core/state_text.h"
#include "plugin/boundary.h"
#include "plugin/clap_editions.h"

namespace {

std::mutex pathLock;
std::string pluginPath;  // guarded by pathLock: the factory's functions may run on any thread

}  // namespace

void rememberPluginPath(const char* path) {
    std::lock_guard<std::mutex> lock(pathLock);
    pluginPath = path ? path : "";
}

std::string factoryPresetDir() {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(pathLock);
        path = pluginPath;
    }
    // A host that gave no path: the file this code was loaded from.
    Dl_info info{};
    if (path.empty() && dladdr(reinterpret_cast<const void*>(&rememberPluginPath), &info) && info.dli_fname)
        path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash) + "/ostrel-eq-presets";
}

namespace {

const clap_preset_discovery_provider_descriptor_t PROVIDER = {CLAP_VERSION_INIT, "net.velmora.ostrel-eq.presets",
                                                              "Ostrel EQ presets", OEQ_VENDOR};
const clap_preset_discovery_filetype_t FILETYPE = {"Ostrel EQ preset", "A setting of one Ostrel EQ plug-in",
                                                   oeq::PRESET_EXTENSION};

struct Provider {
    clap_preset_discovery_provider_t clap{};
    const clap_preset_discovery_indexer_t* indexer = nullptr;
    std::string factoryDir, userDir;
};

Provider* providerOf(const clap_preset_discovery_provider_t* p) {
    return p ? static_cast<Provider*>(p->provider_data) : nullptr;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool pv_init(const clap_preset_discovery_provider_t* provider) {
    Provider* p = providerOf(provider);
    if (!p || !p->indexer || !p->indexer->declare_filetype || !p->indexer->declare_location) return false;
    try {
        p->indexer->declare_filetype(p->indexer, &FILETYPE);
        // Only folders that are there: a host need not watch a folder that is missing (the
        // user's, until something is saved in it).
        p->factoryDir = factoryPresetDir();
        if (isFolder(p->factoryDir)) {
            const clap_preset_discovery_location_t factory = {CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT,
                                                              "Ostrel EQ factory presets",
                                                              CLAP_PRESET_DISCOVERY_LOCATION_FILE, p->factoryDir.c_str()};
            p->indexer->declare_location(p->indexer, &factory);
        }
        p->userDir = oeq::userPresetDir();
        if (isFolder(p->userDir)) {
            const clap_preset_discovery_location_t user = {CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, "Ostrel EQ user presets",
                                                           CLAP_PRESET_DISCOVERY_LOCATION_FILE, p->userDir.c_str()};
            p->indexer->declare_location(p->indexer, &user);
        }
        return true;
    } catch (...) {
        return false;
    }
}

void pv_destroy(const clap_preset_discovery_provider_t* provider) { delete providerOf(provider); }

void describe(const clap_preset_discovery_metadata_receiver_t* r, const oeq::Edition& e, uint32_t flags,
              const char* description) {
    const clap_universal_plugin_id_t id = {"clap", oeqclap::idOf(e)};
    if (r->add_plugin_id) r->add_plugin_id(r, &id);
    if (r->set_flags) r->set_flags(r, flags);
    if (r->add_creator) r->add_creator(r, OEQ_VENDOR);
    if (description && *description && r->set_description) r->set_description(r, description);
    if (r->add_feature) r->add_feature(r, CLAP_PLUGIN_FEATURE_EQUALIZER);
}

bool pv_get_metadata(const clap_preset_discovery_provider_t* provider, uint32_t kind, const char* location,
                     const clap_preset_discovery_metadata_receiver_t* r) {
    Provider* p = providerOf(provider);
    if (!p || !r || !r->begin_preset || kind != CLAP_PRESET_DISCOVERY_LOCATION_FILE || !location) return false;
    try {
        oeq::PresetFile file;
        std::string why;
        int osError = 0;
        if (!oeq::readPresetFile(location, file, why, osError) || !oeqclap::idOf(*file.edition)) {
            // A damaged file is passed over, with the reason, and the rest of the folder still counts.
            if (why.empty()) why = "a preset of an edition CLAP does not offer";
            if (r->on_error) r->on_error(r, osError, (std::string(location) + ": " + why).c_str());
            return false;
        }
        const bool factory = !p->factoryDir.empty() && std::string(location).rfind(p->factoryDir + "/", 0) == 0;
        if (!r->begin_preset(r, file.name.c_str(), nullptr)) return true;
        describe(r, *file.edition, factory ? CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT : CLAP_PRESET_DISCOVERY_IS_USER_CONTENT,
                 file.description.c_str());
        return true;
    } catch (...) {
        return false;
    }
}

const void* pv_get_extension(const clap_preset_discovery_provider_t*, const char*) { return nullptr; }

uint32_t pf_count(const clap_preset_discovery_factory_t*) { return 1; }

const clap_preset_discovery_provider_descriptor_t* pf_get_descriptor(const clap_preset_discovery_factory_t*,
                                                                     uint32_t index) {
    return index == 0 ? &PROVIDER : nullptr;
}

const clap_preset_discovery_provider_t* pf_create(const clap_preset_discovery_factory_t*,
                                                  const clap_preset_discovery_indexer_t* indexer, const char* id) {
    if (!indexer || !id || std::strcmp(id, PROVIDER.id) != 0) return nullptr;
    Provider* p = new (std::nothrow) Provider;
    if (!p) return nullptr;
    p->indexer = indexer;
    p->clap = {&PROVIDER, p, pv_init, pv_destroy, pv_get_metadata, pv_get_extension};
    return &p->clap;
}

// The host is told how a load went, if it asks to be.
const clap_host_preset_load_t* hostPresetLoad(const Plugin& p) {
    if (!p.host || !p.host->get_extension) return nullptr;
    const void* ext = p.host->get_extension(p.host, CLAP_EXT_PRESET_LOAD);
    if (!ext) ext = p.host->get_extension(p.host, CLAP_EXT_PRESET_LOAD_COMPAT);
    return static_cast<const clap_host_preset_load_t*>(ext);
}

bool failed(const Plugin& p, uint32_t kind, const char* location, const char* key, int osError, const std::string& why) {
    const clap_host_preset_load_t* h = hostPresetLoad(p);
    if (h && h->on_error) h->on_error(p.host, kind, location, key, osError, why.c_str());
    return false;
}

// A preset is a state: loaded as one, with the same rules for a setting of another edition
// (a stereo preset sets both control sets of an M/S or L/R instance).
bool pl_from_location(const clap_plugin_t* plugin, uint32_t kind, const char* location, const char* key) {
    Plugin* p = self(plugin);
    if (!p) return false;
    try {
        std::string state;
        if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN) {
            const oeq::FactoryPreset* preset = key ? oeq::factoryPreset(key) : nullptr;
            if (!preset) return failed(*p, kind, location, key, 0, "no factory preset has that key");
            double values[oeq::MAX_PARAMS];
            if (!oeq::factoryPresetValues(*preset, values))
                return failed(*p, kind, location, key, 0, "the factory preset cannot be read");
            state = oeq::stateText(*preset->edition, values);
        } else if (kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE && location) {
            oeq::PresetFile file;
            std::string why;
            int osError = 0;
            if (!oeq::readPresetFile(location, file, why, osError)) return failed(*p, kind, location, key, osError, why);
            state = file.state;
        } else {
            return failed(*p, kind, location, key, 0, "not a location of Ostrel EQ presets");
        }
        const bool changed = oeq::parseState(p->core.edition, state.data(), state.size(), p->core.values);
        p->core.changed.store(true);
        if (changed) rescanParams(*p);
        const clap_host_preset_load_t* h = hostPresetLoad(*p);
        if (h && h->loaded) h->loaded(p->host, kind, location, key);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

const clap_preset_discovery_factory_t PRESET_FACTORY = {pf_count, pf_get_descriptor, pf_create};
const clap_plugin_preset_load_t EXT_PRESET_LOAD = {pl_from_location};
