// The editor's size for a wanted width: within its widths, the height from its aspect,
// which has a front per control set of the edition. Both the hosts' size negotiation and the
// following of a host's resize use it.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/editions.h"
#include "gui/layout.h"

namespace oeqgui {

struct EditorSize {
    uint32_t w, h;
};

// Height per width of an edition's editor.
inline double editorAspectH(const oeq::Edition& e) { return editorAspectH(e.sets); }

inline EditorSize editorSizeFor(const oeq::Edition& e, double width) {
    const double clamped = std::fmin(std::fmax(width, EDITOR_MIN_W), EDITOR_MAX_W);  // NaN ends at the minimum
    return {static_cast<uint32_t>(clamped),
            static_cast<uint32_t>(std::lround(clamped * editorAspectH(e) / EDITOR_ASPECT_W))};
}

}  // namespace oeqgui
