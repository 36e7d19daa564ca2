// The sixteen parameters: one table feeds the host's list, the value texts, the
// editor and the state.
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/controls.h"
#include "dsp/setting.h"
#include "plugin/clap.h"

struct ParamDesc {
    const char* name;
    double min;
    double max;
    double def;
    const char* const* valueNames;  // null unless enumerated
    int32_t valueCount;
    const char* symbol;  // a stable identifier for formats that name ports (LV2); never changes
};

constexpr int PARAM_COUNT = 16;
extern const ParamDesc PD[PARAM_COUNT];

// Parameter ids that the code refers to by meaning.
enum ParamId : int {
    P_LOW_GAIN = 0,
    P_LOW_FREQ = 1,
    P_HIGH_GAIN = 11,
    P_HIGH_FREQ = 12,
    P_EQ_ON = 13,
    P_RANGE = 14,
    P_OUTPUT = 15,
};

extern const char* const N_LOWF[4];
extern const char* const N_HIF[4];
extern const char* const N_ONOFF[2];
extern const char* const N_RANGE[3];

extern const char* const PARAM_MODULE;  // the module text every parameter reports

// The one clamping rule of every writer. NaN ends at max: min(NaN, max) is max.
double clampParam(int id, double value);

bool isGainParam(int id);
bool isMidFreqParam(int id);
bool isMidQParam(int id);

// Value text and text parsing, independent of the CLAP boundary so that the CLI
// and the tests can use them. rangeValue is the store's current range switch.
bool paramText(int id, double value, double rangeValue, char* buf, uint32_t size);
bool paramParse(int id, const char* text, double* out);

// The equalizer setting from the sixteen plain values. Header-only so that the CLI
// computes exactly what the plug-in does without linking the boundary.
inline oeq::Setting settingFromValues(const double (&v)[PARAM_COUNT]) {
    static const int GAIN_IDS[5] = {0, 2, 5, 8, 11};
    oeq::Setting s;
    for (int b = 0; b < 5; ++b) s.gain[b] = v[GAIN_IDS[b]] / 5.0;
    for (int k = 0; k < 3; ++k) {
        s.q[k] = v[3 + 3 * k] / 10.0;
        s.freq[k] = v[4 + 3 * k] / 10.0;
    }
    s.low = oeq::switchIndex(v[P_LOW_FREQ], 3);
    s.high = oeq::switchIndex(v[P_HIGH_FREQ], 3);
    s.range = oeq::rangeIndex(v[P_RANGE]);
    s.on = v[P_EQ_ON] > 0.5;
    return s;
}

extern const clap_plugin_params_t EXT_PARAMS;
