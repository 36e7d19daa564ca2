// The parameter table, its clamping rule and the groups its texts tell apart.
#include "core/params.h"

#include <cmath>

namespace oeq {

const char* const N_LOWF[4] = {"40 Hz bell (no button)", "60 Hz bell", "100 Hz bell", "160 Hz bell (both buttons)"};
const char* const N_HIF[4] = {"20 kHz shelf (no button)", "12 kHz bell", "8 kHz bell", "4 kHz bell (both buttons)"};
const char* const N_ONOFF[2] = {"Off (bypass)", "On"};
const char* const N_RANGE[3] = {"+/-6 dB", "+/-12 dB", "+/-20 dB"};
const char* const PARAM_MODULE = "Ostrel EQ";

const ParamDesc PD[PARAM_COUNT] = {
    {"Low: Gain", -5, 5, 0, nullptr, 0, "low_gain"},
    {"Low: Frequency", 0, 3, 0, N_LOWF, 4, "low_freq"},
    {"Mid 1: Gain", -5, 5, 0, nullptr, 0, "mid1_gain"},
    {"Mid 1: Q", 0, 10, 5, nullptr, 0, "mid1_q"},
    {"Mid 1: Frequency", 0, 10, 5, nullptr, 0, "mid1_freq"},
    {"Mid 2: Gain", -5, 5, 0, nullptr, 0, "mid2_gain"},
    {"Mid 2: Q", 0, 10, 5, nullptr, 0, "mid2_q"},
    {"Mid 2: Frequency", 0, 10, 5, nullptr, 0, "mid2_freq"},
    {"Mid 3: Gain", -5, 5, 0, nullptr, 0, "mid3_gain"},
    {"Mid 3: Q", 0, 10, 5, nullptr, 0, "mid3_q"},
    {"Mid 3: Frequency", 0, 10, 5, nullptr, 0, "mid3_freq"},
    {"High: Gain", -5, 5, 0, nullptr, 0, "high_gain"},
    {"High: Frequency", 0, 3, 0, N_HIF, 4, "high_freq"},
    {"EQ on", 0, 1, 1, N_ONOFF, 2, "eq_on"},
    {"Range (unit version)", 0, 2, 1, N_RANGE, 3, "range"},
    {"Output level (dB)", -24, 24, 0, nullptr, 0, "output"},
};

double clampParam(int id, double value) {
    const ParamDesc& d = PD[id];
    double v = std::fmin(value, d.max);  // fmin keeps max when value is NaN
    if (!(v > d.min)) v = d.min;
    return v;
}

// Group rules, in the order the texts need them: enumerated, output, gains, then
// the mid frequencies and the mid Q knobs.
bool isGainParam(int id) { return !PD[id].valueNames && id != P_OUTPUT && PD[id].min < 0; }
bool isMidFreqParam(int id) { return id == 4 || id == 7 || id == 10; }
bool isMidQParam(int id) { return id == 3 || id == 6 || id == 9; }

}  // namespace oeq
