// From panel settings to the five physical bands the filters are designed from.
#pragma once

#include "dsp/setting.h"

namespace oeq {

constexpr int BAND_COUNT = 5;  // low, Mid 1, Mid 2, Mid 3, high

// Fills out[0] … out[4]. The EQ in/out switch is not a band property; the channel and
// the response curves handle it.
void bands(const Setting& s, Band* out);

}  // namespace oeq
