// The response the editor plots: the bands' analog prototypes at 160 frequencies.
#pragma once

#include <vector>

struct Plugin;

constexpr int CURVE_POINTS = 160;

// Frequency of curve point i: 20 Hz to 20 kHz in equal logarithmic steps.
double curveFreq(int i);
// now: the response in dB of the current parameters (flat when the EQ is out);
// flat: the EQ-out response, all zeros. Reuses the vectors' storage.
void curves(Plugin* p, std::vector<double>& now, std::vector<double>& flat);
