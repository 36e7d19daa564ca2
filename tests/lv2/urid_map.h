// The host's URID map, as the LV2 tests give one: every URI its own number, from 1.
#pragma once

#include <lv2/urid/urid.h>

#include <lv2/core/lv2.h>

#include <map>
#include <string>
#include <vector>

namespace oeqtest {

struct Urids {
    std::map<std::string, LV2_URID> ids;
    static LV2_URID map(LV2_URID_Map_Handle h, const char* uri) {
        auto& ids = static_cast<Urids*>(h)->ids;
        return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
    }
    LV2_URID operator()(const char* uri) { return map(this, uri); }
};

// The same as a feature to hand a plug-in, which keeps the URIs in their order: URID n is
// uris[n - 1].
struct UridMap {
    static LV2_URID map(LV2_URID_Map_Handle h, const char* uri) {
        auto& uris = *static_cast<std::vector<std::string>*>(h);
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        uris.push_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
    std::vector<std::string> uris;
    LV2_URID_Map map_{&uris, map};
    LV2_Feature feature{LV2_URID__map, &map_};
    const LV2_Feature* list[2] = {&feature, nullptr};
};

}  // namespace oeqtest
