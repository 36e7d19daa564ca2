// The parameter tables of the editions, the clamping rule and the groups the texts tell apart.
#include "core/params.h"

#include <cmath>

#include "core/editions.h"

namespace oeq {

// Indexed by the switch position through switchIndex; the short value text cuts each name at its "
// (", and parsing takes a text that starts with a whole name.
const char* const N_LOWF[4] = {"40 Hz bell (no button)", "60 Hz bell", "100 Hz bell", "160 Hz bell (both buttons)"};
const char* const N_HIF[4] = {"20 kHz shelf (no button)", "12 kHz bell", "8 kHz bell", "4 kHz bell (both buttons)"};
const char* const N_ONOFF[2] = {"Off (bypass)", "On"};
const char* const N_RANGE[3] = {"+/-6 dB", "+/-12 dB", "+/-20 dB"};
const char* const PARAM_MODULE = "Ostrel EQ";

// One control set's band controls, named and symbolled with the set's prefix ("" in the
// stereo edition). Ids follow the panel from left to right.
#define OEQ_BAND_SET(NAME, SYMBOL)                                   \
    {NAME "Low: Gain", -5, 5, 0, nullptr, 0, SYMBOL "low_gain"},     \
    {NAME "Low: Frequency", 0, 3, 0, N_LOWF, 4, SYMBOL "low_freq"},  \
    {NAME "Mid 1: Gain", -5, 5, 0, nullptr, 0, SYMBOL "mid1_gain"},  \
    {NAME "Mid 1: Q", 0, 10, 5, nullptr, 0, SYMBOL "mid1_q"},        \
    {NAME "Mid 1: Frequency", 0, 10, 5, nullptr, 0, SYMBOL "mid1_freq"}, \
    {NAME "Mid 2: Gain", -5, 5, 0, nullptr, 0, SYMBOL "mid2_gain"},  \
    {NAME "Mid 2: Q", 0, 10, 5, nullptr, 0, SYMBOL "mid2_q"},        \
    {NAME "Mid 2: Frequency", 0, 10, 5, nullptr, 0, SYMBOL "mid2_freq"}, \
    {NAME "Mid 3: Gain", -5, 5, 0, nullptr, 0, SYMBOL "mid3_gain"},  \
    {NAME "Mid 3: Q", 0, 10, 5, nullptr, 0, SYMBOL "mid3_q"},        \
    {NAME "Mid 3: Frequency", 0, 10, 5, nullptr, 0, SYMBOL "mid3_freq"}, \
    {NAME "High: Gain", -5, 5, 0, nullptr, 0, SYMBOL "high_gain"},   \
    {NAME "High: Frequency", 0, 3, 0, N_HIF, 4, SYMBOL "high_freq"}
#define OEQ_EQ_ON(NAME, SYMBOL) {NAME "EQ on", 0, 1, 1, N_ONOFF, 2, SYMBOL "eq_on"}
// The range switch defaults to step 1, "+/-12 dB"; the output knob runs -24…+24 and is shown in
// decibels as stored.
#define OEQ_SHARED                                                    \
    {"Range (unit version)", 0, 2, 1, N_RANGE, 3, "range"},          \
    {"Output level (dB)", -24, 24, 0, nullptr, 0, "output"}

// 13 band controls at ids 0…12, EQ on at 13, range at 14 and output at 15: the 16 of PARAM_COUNT,
// in the order of ParamId.
const ParamDesc PD[PARAM_COUNT] = {OEQ_BAND_SET("", ""), OEQ_EQ_ON("", ""), OEQ_SHARED};

const char* const N_LISTEN_MS[3] = {"Stereo", "Mid only", "Side only"};
const char* const N_LISTEN_LR[3] = {"Stereo", "Left only", "Right only"};

// The first set sits at 0…13 and the shared controls at 14 and 15, so the second set starts at
// SET_STRIDE: its band controls at 16…28, its EQ on at 29, then Listen at 30, 31 entries in all.
// The second set has no range or output of its own.
const ParamDesc PD_MS[MAX_PARAMS] = {
    OEQ_BAND_SET("M ", "m_"), OEQ_EQ_ON("M ", "m_"), OEQ_SHARED, OEQ_BAND_SET("S ", "s_"), OEQ_EQ_ON("S ", "s_"),
    {"Listen", 0, 2, 0, N_LISTEN_MS, 3, "listen"},
};

const ParamDesc PD_LR[MAX_PARAMS] = {
    OEQ_BAND_SET("L ", "l_"), OEQ_EQ_ON("L ", "l_"), OEQ_SHARED, OEQ_BAND_SET("R ", "r_"), OEQ_EQ_ON("R ", "r_"),
    {"Listen", 0, 2, 0, N_LISTEN_LR, 3, "listen"},
};

// Example: a gain of -7 becomes -5 and NaN becomes +5; the negated test sends any v that is not
// above min to min.
double clampParam(const Edition& e, int id, double value) {
    const ParamDesc& d = e.params[id];
    double v = std::fmin(value, d.max);  // fmin keeps max when value is NaN
    if (!(v > d.min)) v = d.min;
    return v;
}

Meaning meaningOf(int role) {
    switch (role) {
        case P_LOW_FREQ: return {Law::LOW_SWITCH, 0};
        case P_HIGH_FREQ: return {Law::HIGH_SWITCH, 4};
        case P_EQ_ON: return {Law::ON_OFF, -1};
        case P_RANGE: return {Law::RANGE, -1};
        case P_OUTPUT: return {Law::OUTPUT_DB, -1};
        case ROLE_LISTEN: return {Law::LISTEN, -1};
        case P_LOW_GAIN: return {Law::GAIN, 0};
        case P_HIGH_GAIN: return {Law::GAIN, 4};
        default:
            // The mids' knobs, three per band from id 2: gain, Q, frequency.
            if (role >= 2 && role <= 10) {
                const Law law[3] = {Law::GAIN, Law::MID_Q, Law::MID_FREQ};
                return {law[(role - 2) % 3], 1 + (role - 2) / 3};
            }
            // Negative roles and those above ROLE_LISTEN end here too.
            return {Law::NONE, -1};
    }
}

}  // namespace oeq
