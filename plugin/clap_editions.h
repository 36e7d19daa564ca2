// The editions CLAP offers and the plug-in id of each: CLAP's names for them, kept at CLAP's
// boundary (the editions themselves are format-free). The factory's order is this table's, the
// stereo edition first, as it always was; the mono edition is LV2's alone. Header-only, so that
// the command line and the tests, which load the .clap through the host, name the same ids.
#pragma once

#include <cstring>

#include "core/editions.h"

namespace oeqclap {

struct ClapEdition {
    const char* id;
    const oeq::Edition* edition;
};

constexpr int EDITION_COUNT = 3;
constexpr ClapEdition EDITIONS[EDITION_COUNT] = {
    {"net.velmora.ostrel-eq", &oeq::STEREO_EDITION},
    {"net.velmora.ostrel-eq.ms", &oeq::MS_EDITION},
    {"net.velmora.ostrel-eq.lr", &oeq::LR_EDITION},
};

// The id CLAP knows an edition by; null for one CLAP does not offer.
inline const char* idOf(const oeq::Edition& e) {
    for (const ClapEdition& c : EDITIONS)
        if (c.edition == &e) return c.id;
    return nullptr;
}

// The edition of a plug-in id; null for any other id.
inline const oeq::Edition* editionById(const char* id) {
    for (const ClapEdition& c : EDITIONS)
        if (id && std::strcmp(id, c.id) == 0) return c.edition;
    return nullptr;
}

}  // namespace oeqclap
