// The host's URID map, as the LV2 UI tests give one: every URI its own number, from 1.
#pragma once

#include <lv2/urid/urid.h>

#include <map>
#include <string>

namespace oeqtest {

struct Urids {
    std::map<std::string, LV2_URID> ids;
    static LV2_URID map(LV2_URID_Map_Handle h, const char* uri) {
        auto& ids = static_cast<Urids*>(h)->ids;
        return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
    }
    LV2_URID operator()(const char* uri) { return map(this, uri); }
};

}  // namespace oeqtest
