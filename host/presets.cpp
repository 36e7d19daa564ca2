/*
 * Indexes the presets a library's preset-discovery providers report, and loads one preset into an
 * instance. One Crawl per provider is shared through indexer_data and receiver_data, so the plain
 * C callbacks can reach it. During provider->init, the indexer callbacks fill the index's
 * extensions and locations and the crawl's list of places to visit. get_metadata then drives the
 * receiver callbacks. begin_preset appends a preset stamped with crawl.kind and crawl.current, so
 * both must be set before each get_metadata call. Later metadata calls fill in the most recent
 * preset.
 */
#include "host/presets.h"

#include <dirent.h>

#include <cstring>

#include "host/instance.h"
#include "host/module.h"

namespace oeqhost {

namespace {

// State for one provider. `locations` lists the places to crawl. `pluginLocation` records that a
// location of kind PLUGIN was declared. `kind` and `current` describe the place being crawled
// right now.
struct Crawl {
    PresetIndex* index;
    std::vector<std::string> locations;  // folders or files of kind FILE
    bool pluginLocation = false;
    uint32_t locationFlags = 0;
    uint32_t kind = 0;
    std::string current;
};

Crawl& crawlOf(const clap_preset_discovery_indexer_t* i) { return *static_cast<Crawl*>(i->indexer_data); }
Crawl& crawlOf(const clap_preset_discovery_metadata_receiver_t* r) { return *static_cast<Crawl*>(r->receiver_data); }

bool declareFiletype(const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_filetype_t* t) {
    if (!t) return false;
    crawlOf(i).index->extensions.push_back(t->file_extension ? t->file_extension : "");
    return true;
}

bool declareLocation(const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_location_t* l) {
    // The rule is that a FILE location must carry a path and any other kind must not. For example,
    // FILE with a null location is rejected, and PLUGIN with a null location is accepted.
    if (!l || !l->name || (l->kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE) != (l->location != nullptr)) return false;
    Crawl& c = crawlOf(i);
    c.index->locations.push_back({l->flags, l->kind, l->name, l->location ? l->location : ""});
    if (l->kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN)
        c.pluginLocation = true;
    else
        c.locations.push_back(l->location);
    return true;
}

bool declareSoundpack(const clap_preset_discovery_indexer_t*, const clap_preset_discovery_soundpack_t*) { return true; }
const void* indexerExtension(const clap_preset_discovery_indexer_t*, const char*) { return nullptr; }

void onError(const clap_preset_discovery_metadata_receiver_t* r, int32_t, const char* message) {
    crawlOf(r).index->errors.push_back(message ? message : "");
}
// hasLoadKey keeps a null key apart from an empty one, because loadPreset passes null for the
// first and "" for the second.
bool beginPreset(const clap_preset_discovery_metadata_receiver_t* r, const char* name, const char* key) {
    Crawl& c = crawlOf(r);
    IndexedPreset p;
    p.kind = c.kind;
    p.location = c.current;
    p.hasLoadKey = key != nullptr;
    p.loadKey = key ? key : "";
    p.name = name ? name : "";
    c.index->presets.push_back(p);
    return true;
}
// Metadata always goes to the newest preset in the whole index. Before any preset exists the call
// has no effect.
IndexedPreset* last(const clap_preset_discovery_metadata_receiver_t* r) {
    auto& v = crawlOf(r).index->presets;
    return v.empty() ? nullptr : &v.back();
}
void addPluginId(const clap_preset_discovery_metadata_receiver_t* r, const clap_universal_plugin_id_t* id) {
    // Kept only when abi and id are both present. For example, abi "clap" with id "a.b" is stored
    // as "clap:a.b".
    if (IndexedPreset* p = last(r); p && id && id->abi && id->id) p->pluginIds.push_back(std::string(id->abi) + ":" + id->id);
}
void setSoundpack(const clap_preset_discovery_metadata_receiver_t*, const char*) {}
void setFlags(const clap_preset_discovery_metadata_receiver_t* r, uint32_t flags) {
    if (IndexedPreset* p = last(r)) p->flags = flags;
}
void addCreator(const clap_preset_discovery_metadata_receiver_t*, const char*) {}
void setDescription(const clap_preset_discovery_metadata_receiver_t* r, const char* d) {
    if (IndexedPreset* p = last(r); p && d) p->description = d;
}
void setTimestamps(const clap_preset_discovery_metadata_receiver_t*, clap_timestamp, clap_timestamp) {}
void addFeature(const clap_preset_discovery_metadata_receiver_t*, const char*) {}
void addExtra(const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {}

// An empty declared extension matches every file. Otherwise the name must end in "." plus the
// extension and have at least one character before the dot. With "fxp", "a.fxp" matches (5 > 3 +
// 1), ".fxp" does not (4 is not > 4), and "afxp" fails the dot test.
bool hasExtension(const std::string& file, const std::vector<std::string>& extensions) {
    for (const std::string& e : extensions) {
        if (e.empty()) return true;
        if (file.size() > e.size() + 1 && file.compare(file.size() - e.size(), e.size(), e) == 0 &&
            file[file.size() - e.size() - 1] == '.')
            return true;
    }
    return false;
}

}  // namespace

PresetIndex indexPresets(const Module& module) {
    PresetIndex index;
    const auto* factory = static_cast<const clap_preset_discovery_factory_t*>(
        module.entry()->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
    if (!factory) return index;
    // count() is called again on every pass. Extensions are collected in the shared index, so
    // files are filtered by the extensions of every provider initialised so far.
    for (uint32_t k = 0; k < factory->count(factory); ++k) {
        const clap_preset_discovery_provider_descriptor_t* d = factory->get_descriptor(factory, k);
        Crawl crawl{&index, {}, false, 0, 0, {}};
        clap_preset_discovery_indexer_t indexer = {CLAP_VERSION_INIT, "oeqhost", "velmora", "", "1", &crawl,
                                                   declareFiletype, declareLocation, declareSoundpack, indexerExtension};
        const clap_preset_discovery_provider_t* provider = d ? factory->create(factory, &indexer, d->id) : nullptr;
        // A provider that cannot be made or initialised marks the whole index not ok, is destroyed
        // if it was made, and the loop moves on to the next one.
        if (!provider || !provider->init(provider)) {
            index.ok = false;
            if (provider) provider->destroy(provider);
            continue;
        }
        clap_preset_discovery_metadata_receiver_t receiver = {&crawl,    onError,       beginPreset,    addPluginId,
                                                              setSoundpack, setFlags,   addCreator,     setDescription,
                                                              setTimestamps, addFeature, addExtra};
        // A PLUGIN location is crawled once, with a null location and an empty `current`, before
        // any file.
        if (crawl.pluginLocation) {
            crawl.kind = CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
            crawl.current.clear();
            provider->get_metadata(provider, crawl.kind, nullptr, &receiver);
        }
        crawl.kind = CLAP_PRESET_DISCOVERY_LOCATION_FILE;
        for (const std::string& where : crawl.locations) {
            std::vector<std::string> files;
            // A location that opens as a folder is scanned one level deep, skipping names that
            // start with a dot. Anything that does not open as a folder is handed over as a single
            // file.
            if (DIR* dir = opendir(where.c_str())) {
                while (const dirent* e = readdir(dir))
                    if (e->d_name[0] != '.' && hasExtension(e->d_name, index.extensions)) files.push_back(where + "/" + e->d_name);
                closedir(dir);
            } else {
                files.push_back(where);  // a location that is one file
            }
            for (const std::string& f : files) {
                // Set before each call so that every preset begun during the call records this
                // file.
                crawl.current = f;
                provider->get_metadata(provider, crawl.kind, f.c_str(), &receiver);
            }
        }
        provider->destroy(provider);
    }
    return index;
}

bool loadPreset(const Instance& instance, const IndexedPreset& preset) {
    const auto* load = instance.ext<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
    if (!load || !load->from_location) return false;
    // An empty location becomes null, as for presets inside the plug-in, and the key is passed
    // only when the provider gave one.
    return load->from_location(instance.plugin(), preset.kind, preset.location.empty() ? nullptr : preset.location.c_str(),
                               preset.hasLoadKey ? preset.loadKey.c_str() : nullptr);
}

}  // namespace oeqhost
