// The panel's control laws: knob and switch positions to decibels, hertz and Q.
// Every value the host shows, the editor plots and the filters use comes from here.
#pragma once

namespace oeq {

// Gain law: normalised knob position → fraction of the range's full-scale gain.
// The nodes are odd-symmetric, so a cut mirrors the boost.
extern const double GX[7];
extern const double GY[7];
// Mid frequency law: knob position → position on the band's logarithmic axis.
extern const double FX[7];
extern const double FU[7];
extern const double MID_LO[3];
extern const double MID_HI[3];
extern const double LOW_F[4];
extern const double HIGH_F[4];
extern const double RANGE_DB[3];

constexpr double BROADEST_Q = 0.1824791693;  // a bell five octaves wide
constexpr double Q_RATIO = 23.66556721277227;  // narrowest (1/3 octave) over broadest Q
constexpr double LN2 = 0.6931471805599453;

// Monotone cubic (Fritsch–Carlson) interpolation through n >= 3 nodes with strictly
// increasing x. Outside the nodes (and for NaN, which counts as "above") the end values hold.
double pchip(const double* x, const double* y, int n, double t);

double gainDb(double x, int range);   // x: gain knob / 5, −1…+1
double midFreq(int band, double x);   // band 0…2, x: frequency knob / 10
double midQ(double x);                // x: Q knob / 10
double octaves(double q);             // display only

// Switch rules: indices outside their tables go to the nearer end.
double rangeFullScale(int range);
double lowFreq(int selector);
double highFreq(int selector);  // selector 0 is the 20 kHz shelf

// Rounds a stored switch value to an index: halves away from zero, then clamped.
int switchIndex(double value, int last);
// The range switch: 1 → 1, 2 or more → 2, anything else (also NaN) → 0.
int rangeIndex(double value);

}  // namespace oeq
