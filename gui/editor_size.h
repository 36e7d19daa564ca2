// The editor's size for a wanted width: within its widths, the height from its aspect.
// Both the hosts' size negotiation and the following of a host's resize use it.
#pragma once

#include <cmath>
#include <cstdint>

#include "gui/layout.h"

namespace oeqgui {

struct EditorSize {
    uint32_t w, h;
};

inline EditorSize editorSizeFor(double width) {
    const double clamped = std::fmin(std::fmax(width, EDITOR_MIN_W), EDITOR_MAX_W);  // NaN ends at the minimum
    return {static_cast<uint32_t>(clamped), static_cast<uint32_t>(std::lround(clamped * EDITOR_ASPECT_H / EDITOR_ASPECT_W))};
}

}  // namespace oeqgui
