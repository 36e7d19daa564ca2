// Second-order sections for one band at a given sample rate.
#pragma once

#include "dsp/setting.h"

namespace oeq {

// Writes the five coefficients of bq for band at rate fs; the section's memory is left
// alone so a running section can be redesigned without a click. Bells (type 0) place
// their poles by mapping the analog poles and fit the numerator's squared magnitude to
// the prototype; every other type is a first-order high shelf. A negative gain gives the
// exact reciprocal of the boost. Real-time safe: stack only.
void design(Biquad& bq, const Band& band, double fs);

// How many of the bell's 16 check frequencies (20 Hz … 22 kHz) lie at or below 0.45·fs;
// only these judge whether the least-squares bell beats the three-point match.
int bellCheckCount(double fs);

}  // namespace oeq
