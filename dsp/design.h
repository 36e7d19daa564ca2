// Second-order sections for one band at a given sample rate.
#pragma once

#include "dsp/setting.h"

namespace oeq {

// The section design at one sample rate, with everything that depends only on that rate
// worked out once (at activation): the sin² terms of the bell's 16 check frequencies and
// the shelf's 48 fit frequencies with their sin² terms. design() then costs a handful of
// library calls plus vectorised arithmetic, which is what lets every band glide on the
// audio thread. Plain data; real-time safe after prepare.
struct Designer {
    static constexpr int CHECKS = 16;
    static constexpr int FIT_POINTS = 48;

    double fs = 0.0;
    int checkCount = 0;  // check frequencies at or below 0.45·fs
    double checkF[CHECKS] = {};
    double checkP0[CHECKS] = {}, checkP1[CHECKS] = {}, checkP2[CHECKS] = {};
    double fitTop = 0.0;     // top of the bell's fit band: min(0.45·fs, 22 kHz)
    double floorStep = 0.0;  // ratio between its fit frequencies when it starts at 10 Hz
    double piOverFs = 0.0;
    double shelfF[FIT_POINTS] = {};
    double shelfPhi[FIT_POINTS] = {};

    // Not real-time: library sines and powers for every table entry.
    void prepare(double rate);

    // Writes the five coefficients of bq for band; the section's memory is left alone so a
    // running section can be redesigned without a click. Bells (type 0) place their poles
    // by mapping the analog poles and fit the numerator's squared magnitude to the
    // prototype; every other type is a first-order high shelf. A negative gain gives the
    // exact reciprocal of the boost.
    //
    // The arithmetic is the plain formulation's, reassociated and vectorised, with the fit
    // frequencies stepped geometrically, sin² from a polynomial and shared reciprocals: the
    // poles of a boost are identical, and every response stays within 1e-4 dB of the plain
    // design's (2e-5 dB seen). The numerators of low bells differ by up to ~1e-5: there the
    // least-squares fit is so ill-conditioned that the plain design itself moves that much
    // when its fit grid moves by one ulp, and may even switch to the three-point match.
    void design(Biquad& bq, const Band& band) const;
};

// One-off design at rate fs (prepares a Designer on the stack; not for the audio thread).
void design(Biquad& bq, const Band& band, double fs);

// How many of the bell's 16 check frequencies (20 Hz … 22 kHz) lie at or below 0.45·fs;
// only these judge whether the least-squares bell beats the three-point match.
int bellCheckCount(double fs);

}  // namespace oeq
