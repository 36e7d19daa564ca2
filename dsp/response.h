// The response the editor plots and the CLI prints: the bands' analog prototypes,
// independent of sample rate, oversampling and smoothing.
#pragma once

#include <vector>

#include "dsp/setting.h"

namespace oeq {

constexpr int RESPONSE_POINTS = 160;

// Frequency of point i: 20 Hz to 20 kHz in equal logarithmic steps.
double responseFreq(int i);
// The combined response of the five bands of s in dB at the RESPONSE_POINTS
// frequencies; flat when the EQ is out. Floors at −240 dB.
void responseCurve(const Setting& s, double* db);
// The same response at any n frequencies (Hz): the tone match fits with exactly what the
// graph draws.
void responseAt(const Setting& s, const double* hz, int n, double* db);
// The editor's two curves: now, the response of s; flat, the EQ-out reference (0 dB
// everywhere). Both end at RESPONSE_POINTS values, reusing the vectors' storage.
void responseCurves(const Setting& s, std::vector<double>& now, std::vector<double>& flat);

}  // namespace oeq
