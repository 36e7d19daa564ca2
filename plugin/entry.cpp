// The library's only export, its factory and the descriptors of the editions it offers.
#include <cstring>

#include "core/editions.h"
#include "core/identity.h"
#include "plugin/boundary.h"
#include "plugin/clap_editions.h"

namespace {

const char* const FEATURES[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_EQUALIZER,
                                CLAP_PLUGIN_FEATURE_STEREO, nullptr};
// Hosts group plug-ins by these; the two-set editions are bought for mastering.
const char* const TWO_SET_FEATURES[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_EQUALIZER,
                                        CLAP_PLUGIN_FEATURE_STEREO, CLAP_PLUGIN_FEATURE_MASTERING, nullptr};

clap_plugin_descriptor_t describe(const oeq::Edition& e) {
    return {CLAP_VERSION_INIT, oeqclap::idOf(e), e.name, OEQ_VENDOR, "", "", "", OEQ_VERSION, e.description,
            e.sets == 2 ? TWO_SET_FEATURES : FEATURES};
}

bool entry_init(const char* path) {
    rememberPluginPath(path);
    return true;
}
void entry_deinit() {}

uint32_t fac_count(const clap_plugin_factory_t*) { return oeqclap::EDITION_COUNT; }

const clap_plugin_descriptor_t* fac_desc(const clap_plugin_factory_t*, uint32_t index) {
    return index < oeqclap::EDITION_COUNT ? &DESCRIPTORS[index] : nullptr;
}

const clap_plugin_factory_t FACTORY = {fac_count, fac_desc, create};

const void* entry_factory(const char* id) {
    if (!id) return nullptr;
    if (std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0) return &FACTORY;
    if (std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0 || std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0)
        return &PRESET_FACTORY;
    return nullptr;
}

}  // namespace

// In the order of oeqclap::EDITIONS: the stereo edition first, as it always was.
const clap_plugin_descriptor_t DESCRIPTORS[oeqclap::EDITION_COUNT] = {
    describe(*oeqclap::EDITIONS[0].edition), describe(*oeqclap::EDITIONS[1].edition),
    describe(*oeqclap::EDITIONS[2].edition)};

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {CLAP_VERSION_INIT, entry_init, entry_deinit,
                                                               entry_factory};
