#pragma once
// A host's preset indexer: asks a loaded library for its preset-discovery factory, crawls every
// location its providers declare (a folder's files with a declared extension, or the plug-in
// itself) and collects what they report; and the preset-load call that loads one.

#include "clap/clap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace oeqhost {

class Module;
class Instance;

struct IndexedPreset {
    uint32_t kind = 0;        // CLAP_PRESET_DISCOVERY_LOCATION_FILE or _PLUGIN
    std::string location;     // the file; empty for a preset inside the plug-in
    std::string loadKey;      // empty for a file holding one preset
    bool hasLoadKey = false;
    std::string name, description;
    std::vector<std::string> pluginIds;  // "abi:id"
    uint32_t flags = 0;
};

struct DeclaredLocation {
    uint32_t flags = 0, kind = 0;
    std::string name, location;
};

struct PresetIndex {
    std::vector<DeclaredLocation> locations;
    std::vector<std::string> extensions;  // declared file types
    std::vector<IndexedPreset> presets;
    std::vector<std::string> errors;  // what providers reported through on_error
    bool ok = true;                   // every provider was made and initialised
};

// Every provider of the library, every location, as a host indexing presets would.
PresetIndex indexPresets(const Module& module);

// preset-load's from_location on an instance; false when the plug-in has no such extension or
// refuses.
bool loadPreset(const Instance& instance, const IndexedPreset& preset);

}  // namespace oeqhost
