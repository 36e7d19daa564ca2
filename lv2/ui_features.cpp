/*
 * Reads the host's LV2 feature list into a UiFeatures value, comparing each entry's URI with the
 * known ones: the parent window id, the resize and touch interfaces when their function is set,
 * the URID map and the options list. The map is kept only with a map function. The options are
 * then scanned for param:sampleRate, whose value becomes a double if it is a float, double, int or
 * long atom of matching size. Anything missing or unusable leaves its field at its default.
 */
#include "lv2/ui_features.h"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace oeqlv2 {

namespace {

// The option's value as a number when its type and size say what it is.
bool optionNumber(const LV2_URID_Map& map, const LV2_Options_Option& o, double& out) {
    // memcpy reads the value whatever its alignment in the host's buffer.
    if (!o.value) return false;
    const LV2_URID type = o.type;
    // Type and size must both match: a Float-typed option of 8 bytes is refused, not
    // reinterpreted.
    if (type == map.map(map.handle, LV2_ATOM__Float) && o.size == sizeof(float)) {
        float v;
        std::memcpy(&v, o.value, sizeof v);
        out = v;
    } else if (type == map.map(map.handle, LV2_ATOM__Double) && o.size == sizeof(double)) {
        std::memcpy(&out, o.value, sizeof out);
    } else if (type == map.map(map.handle, LV2_ATOM__Int) && o.size == sizeof(int32_t)) {
        int32_t v;
        std::memcpy(&v, o.value, sizeof v);
        out = v;
    } else if (type == map.map(map.handle, LV2_ATOM__Long) && o.size == sizeof(int64_t)) {
        int64_t v;
        std::memcpy(&v, o.value, sizeof v);
        out = static_cast<double>(v);
    } else {
        return false;
    }
    return true;
}

void readRate(const LV2_URID_Map* map, const LV2_Options_Option* options, UiFeatures& f) {
    if (!map || !map->map || !options) return;
    const LV2_URID key = map->map(map->handle, LV2_PARAMETERS__sampleRate);
    if (key == 0) return;
    // An LV2 options list ends at an entry with key 0 and a null value. The loop does not stop at
    // a match, so when several usable sampleRate entries appear, the last one wins.
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
        double rate = 0.0;
        if (o->key != key || !optionNumber(*map, *o, rate)) continue;
        // The negated comparison also rejects NaN, and isfinite rejects infinities; a rate of 0 or
        // -44100 is skipped as well.
        if (!(rate > 0.0) || !std::isfinite(rate)) continue;
        f.rateKnown = true;
        f.sampleRate = rate;
    }
}

}  // namespace

UiFeatures readUiFeatures(const LV2_Feature* const* features) {
    UiFeatures f;
    if (!features) return f;
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    for (const LV2_Feature* const* it = features; *it; ++it) {
        const LV2_Feature& feat = **it;
        if (!feat.URI) continue;
        if (std::strcmp(feat.URI, LV2_UI__parent) == 0) {
            // ui:parent's data is the window id itself, not a pointer to one, so it is converted
            // through uintptr_t.
            f.parent = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(feat.data));
        } else if (std::strcmp(feat.URI, LV2_UI__resize) == 0) {
            const auto* r = static_cast<const LV2UI_Resize*>(feat.data);
            if (r && r->ui_resize) f.resize = r;
        } else if (std::strcmp(feat.URI, LV2_UI__touch) == 0) {
            const auto* t = static_cast<const LV2UI_Touch*>(feat.data);
            if (t && t->touch) f.touch = t;
        } else if (std::strcmp(feat.URI, LV2_URID__map) == 0) {
            map = static_cast<const LV2_URID_Map*>(feat.data);
        } else if (std::strcmp(feat.URI, LV2_OPTIONS__options) == 0) {
            options = static_cast<const LV2_Options_Option*>(feat.data);
        }
    }
    if (map && map->map) f.map = map;
    readRate(map, options, f);
    return f;
}

}  // namespace oeqlv2
