#include "dsp/bands.h"

#include "dsp/controls.h"

namespace oeq {
namespace {

// The fixed-width bells of the low band and of the high band's bell positions:
// about 3.45 octaves wide.
constexpr double FIXED_Q = 1.0 / 3.0;
constexpr double SHELF_FREQ = 20000.0;

}  // namespace

void bands(const Setting& s, Band* out) {
    out[0].freq = lowFreq(s.low);
    out[0].q = FIXED_Q;
    out[0].gain = gainDb(s.gain[0], s.range);
    out[0].type = BELL;

    for (int k = 0; k < 3; ++k) {
        Band& b = out[k + 1];
        b.freq = midFreq(k, s.freq[k]);
        b.q = midQ(s.q[k]);
        b.gain = gainDb(s.gain[k + 1], s.range);
        b.type = BELL;
    }

    Band& hb = out[4];
    if (s.high <= 0) {
        hb.freq = SHELF_FREQ;
        hb.q = 1.0;
        hb.type = HIGH_SHELF;
    } else {
        hb.freq = highFreq(s.high);  // clamps positions above 3 to the 4 kHz bell
        hb.q = FIXED_Q;
        hb.type = BELL;
    }
    hb.gain = gainDb(s.gain[4], s.range);
}

}  // namespace oeq
