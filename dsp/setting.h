// The records that carry the equalizer from control values to filter coefficients.
#pragma once

namespace oeq {

// Every equalizer control at one moment, in normalised form (the output level is
// applied after the channels and is not part of it).
struct Setting {
    double gain[5] = {0, 0, 0, 0, 0};  // low, Mid 1, Mid 2, Mid 3, high: knob / 5, −1…+1
    double q[3] = {0.5, 0.5, 0.5};      // Mid 1…3 Q knobs / 10
    double freq[3] = {0.5, 0.5, 0.5};   // Mid 1…3 frequency knobs / 10
    int low = 0;                        // low-band selector 0…3
    int high = 0;                       // high-band selector 0…3 (0 = 20 kHz shelf)
    int range = 1;                      // 0…2: ±6, ±12, ±20 dB
    bool on = true;                     // EQ in
};

// One band as a physical filter.
struct Band {
    double freq = 1000.0;  // centre (bell) or corner (shelf) in Hz
    double q = 1.0;        // bells only
    double gain = 0.0;     // dB
    int type = 0;          // 0 bell, 2 first-order high shelf
};

constexpr int BELL = 0;
constexpr int HIGH_SHELF = 2;

// One second-order section in direct form I. Design writes only the coefficients,
// so a running section keeps its memory when it is redesigned.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0;
    double a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0;
    double y1 = 0, y2 = 0;
};

}  // namespace oeq
