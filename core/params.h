// The parameters of every edition: one table per edition feeds the host's list in every
// plug-in format, the value texts and their parsing, the editor and the state. Nothing here
// knows a format.
#pragma once

#include <cstdint>

#include "dsp/controls.h"
#include "dsp/setting.h"

namespace oeq {

struct Edition;

struct ParamDesc {
    const char* name;
    double min;
    double max;
    double def;
    const char* const* valueNames;  // null unless enumerated
    int32_t valueCount;
    const char* symbol;  // a stable identifier for formats that name ports (LV2); never changes
};

// The stereo edition's sixteen parameters; the ids of one control set are these in every
// edition.
constexpr int PARAM_COUNT = 16;
extern const ParamDesc PD[PARAM_COUNT];
// An edition with two control sets has the first at the stereo ids 0…13 and the second's
// band controls and EQ on this much higher, then Listen: 31 in all.
constexpr int SET_STRIDE = 16;
constexpr int MAX_PARAMS = 31;
extern const ParamDesc PD_MS[MAX_PARAMS];
extern const ParamDesc PD_LR[MAX_PARAMS];

// Parameter ids that the code refers to by meaning.
enum ParamId : int {
    P_LOW_GAIN = 0,
    P_LOW_FREQ = 1,
    P_HIGH_GAIN = 11,
    P_HIGH_FREQ = 12,
    P_EQ_ON = 13,
    P_RANGE = 14,
    P_OUTPUT = 15,
    P_LISTEN = 30,  // editions with two control sets only
};

// What a parameter does, whatever its edition: the stereo id of the control that does the
// same, or ROLE_LISTEN.
constexpr int ROLE_LISTEN = 16;

extern const char* const N_LOWF[4];
extern const char* const N_HIF[4];
extern const char* const N_ONOFF[2];
extern const char* const N_RANGE[3];
extern const char* const N_LISTEN_MS[3];
extern const char* const N_LISTEN_LR[3];

extern const char* const PARAM_MODULE;  // the module text every parameter reports

// The one clamping rule of every writer. NaN ends at max: min(NaN, max) is max.
double clampParam(const Edition& e, int id, double value);

// What a control does, whatever its edition: the law from its plain value (the knob
// position or choice a host stores) to what it means, and the band it belongs to. This is the
// one place that knows a gain knob turns -5…+5 for the whole of the range switch's travel and
// a mid's Q and frequency knobs 0…10 for the whole of their laws; the processing, the texts,
// the editor and the tone match all ask here.
enum class Law { GAIN, MID_Q, MID_FREQ, LOW_SWITCH, HIGH_SWITCH, ON_OFF, RANGE, OUTPUT_DB, LISTEN, NONE };
struct Meaning {
    Law law;
    int band;  // 0 low, 1…3 Mid 1…3, 4 high; -1 for the controls of no band
};
// The meaning of a role (a stereo id, or ROLE_LISTEN); Law::NONE outside them.
Meaning meaningOf(int role);

// The role of band b's gain knob, and of Mid m's (0…2) Q and frequency knobs.
constexpr int gainRole(int band) { return band == 0 ? 0 : band == 4 ? 11 : 3 * band - 1; }
constexpr int midQRole(int mid) { return 3 + 3 * mid; }
constexpr int midFreqRole(int mid) { return 4 + 3 * mid; }

// A continuous knob's plain value as the laws take it (dsp/controls.h): a gain knob's as
// -1…+1, a Q or frequency knob's as 0…1; and back.
constexpr double GAIN_KNOB_SPAN = 5.0;
constexpr double SCALE_KNOB_SPAN = 10.0;
constexpr double normalised(Law law, double plain) {
    return law == Law::GAIN ? plain / GAIN_KNOB_SPAN : plain / SCALE_KNOB_SPAN;
}
constexpr double plainOf(Law law, double normal) {
    return law == Law::GAIN ? normal * GAIN_KNOB_SPAN : normal * SCALE_KNOB_SPAN;
}

inline bool isGainParam(int role) { return role >= 0 && role < PARAM_COUNT && meaningOf(role).law == Law::GAIN; }
inline bool isMidFreqParam(int role) { return role >= 0 && role < PARAM_COUNT && meaningOf(role).law == Law::MID_FREQ; }
inline bool isMidQParam(int role) { return role >= 0 && role < PARAM_COUNT && meaningOf(role).law == Law::MID_Q; }

// The forms a value is shown in. HOST is what a host shows and what typing reads back; the
// editor's band list, a line of five bands per set, shows the same values in SHORT form: a
// bandwidth to one decimal of an octave ("Q 0.89 (1.6 oct)") and a switch's choice without
// its buttons ("60 Hz bell").
enum class TextForm { HOST, SHORT };

// The value text of a parameter. rangeValue is the store's current range switch, which
// the gain texts follow. False only for an id outside the edition's table.
bool paramText(const Edition& e, int id, double value, double rangeValue, char* buf, uint32_t size,
               TextForm form = TextForm::HOST);
// Reads a text typed for a parameter: a choice name (or its prefix of the text), a number
// with a unit the parameter shows ("+3 dB", "1.2 kHz", "Q 1.5", "0.97 oct", in any case) as
// the knob position that shows it (the nearest the knob reaches), or else a bare number as
// a knob position, unclamped; a text without a number reads as 0. The gain texts follow
// rangeValue, as paramText does. False only for an id outside the edition's table.
bool paramParse(const Edition& e, int id, const char* text, double rangeValue, double* out);

// The equalizer setting of one control set (0, or 1 for an edition's second) from an
// edition's plain values. Inline so that every caller computes exactly what the processing
// does.
inline Setting settingFromValues(const double* v, int set = 0) {
    const double* b = v + SET_STRIDE * set;
    Setting s;
    for (int k = 0; k < 5; ++k) s.gain[k] = normalised(Law::GAIN, b[gainRole(k)]);
    for (int k = 0; k < 3; ++k) {
        s.q[k] = normalised(Law::MID_Q, b[midQRole(k)]);
        s.freq[k] = normalised(Law::MID_FREQ, b[midFreqRole(k)]);
    }
    s.low = switchIndex(b[P_LOW_FREQ], 3);
    s.high = switchIndex(b[P_HIGH_FREQ], 3);
    s.range = rangeIndex(v[P_RANGE]);  // one range switch for both sets
    s.on = b[P_EQ_ON] > 0.5;
    return s;
}

}  // namespace oeq
