/*
 * Defines the four editions as constant descriptions, gathers them into EDITIONS in a fixed order
 * and finds one by its key. Each initializer follows the member order of Edition: layout, key,
 * name, description, parameters, count, sets, channels, labels, notes, summary and Listen labels.
 */
#include "core/editions.h"

#include <cstring>

#include "core/identity.h"

namespace oeq {

const Edition STEREO_EDITION = {
    Layout::Stereo, "stereo", OEQ_NAME, OEQ_DESCRIPTION, PD, PARAM_COUNT, 1, 2,
    {"STEREO", nullptr}, {{"one control set", "for both channels"}, {nullptr, nullptr}}, "5-band stereo", {nullptr, nullptr, nullptr},
};

// The mono edition keeps Layout::Stereo and the stereo parameter table, with one audio channel
// instead of two.
const Edition MONO_EDITION = {
    Layout::Stereo, "mono", OEQ_NAME " mono", OEQ_MONO_DESCRIPTION, PD, PARAM_COUNT, 1, 1,
    {"MONO", nullptr}, {{"one control set", "for one channel"}, {nullptr, nullptr}}, "5-band mono", {nullptr, nullptr, nullptr},
};

// Two-set editions use every parameter up to MAX_PARAMS and fill all three Listen labels; one-set
// editions leave them null.
const Edition MS_EDITION = {
    Layout::MidSide, "ms", OEQ_MS_NAME, OEQ_MS_DESCRIPTION, PD_MS, MAX_PARAMS, 2, 2,
    {"MID", "SIDE"}, {{"first control set", "(L + R) / 2"}, {"second control set", "(L - R) / 2"}}, "5-band mid/side", {"STEREO", "MID", "SIDE"},
};

const Edition LR_EDITION = {
    Layout::LeftRight, "lr", OEQ_LR_NAME, OEQ_LR_DESCRIPTION, PD_LR, MAX_PARAMS, 2, 2,
    {"LEFT", "RIGHT"}, {{"first control set", "left channel"}, {"second control set", "right channel"}}, "5-band dual mono", {"STEREO", "LEFT", "RIGHT"},
};

const Edition* const EDITIONS[EDITION_COUNT] = {&STEREO_EDITION, &MONO_EDITION, &MS_EDITION, &LR_EDITION};

// Exact, case-sensitive match; a null key matches nothing and also yields null.
const Edition* editionByKey(const char* key) {
    for (const Edition* e : EDITIONS)
        if (key && std::strcmp(key, e->key) == 0) return e;
    return nullptr;
}

}  // namespace oeq
