// The library's only export, its factory and the one descriptor.
#include <cstring>

#include "core/identity.h"
#include "plugin/boundary.h"

namespace {

const char* const FEATURES[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_EQUALIZER,
                                CLAP_PLUGIN_FEATURE_STEREO, nullptr};

bool entry_init(const char*) { return true; }
void entry_deinit() {}

uint32_t fac_count(const clap_plugin_factory_t*) { return 1; }

const clap_plugin_descriptor_t* fac_desc(const clap_plugin_factory_t*, uint32_t index) {
    return index == 0 ? &DESC : nullptr;
}

const clap_plugin_factory_t FACTORY = {fac_count, fac_desc, create};

const void* entry_factory(const char* id) {
    return id && std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &FACTORY : nullptr;
}

}  // namespace

const clap_plugin_descriptor_t DESC = {
    CLAP_VERSION_INIT,
    "net.velmora.ostrel-eq",
    OEQ_NAME,
    OEQ_VENDOR,
    "",
    "",
    "",
    OEQ_VERSION,
    OEQ_DESCRIPTION,
    FEATURES,
};

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {CLAP_VERSION_INIT, entry_init, entry_deinit,
                                                               entry_factory};
