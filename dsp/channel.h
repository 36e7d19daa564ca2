// The equalizer engine of one audio channel: five bands in series, gliding band
// parameters, a crossfaded high band, optional 2× oversampling and the EQ in/out blend.
#pragma once

#include "dsp/bands.h"
#include "dsp/design.h"
#include "dsp/halfband.h"
#include "dsp/setting.h"

namespace oeq {

// A plain engine record with its methods; every field is public so that tests, the
// status line and the stereo path can look at the running state directly.
//
// Speed. The block is worked in chunks of up to 64 host samples: the oversampler's two
// filters run across time in vector lanes, the section chain runs the two channels of a
// stereo pair in the two lanes of one vector (processStereo), and a redesign happens only
// on a smoothing tick that moves a band — once for both channels while their smoothed state
// is identical. The kernels come in an SSE2 and an AVX2/FMA variant (dsp/simd.h).
//
// Accuracy, for float input and output, against the plain per-sample formulation:
// - with the same section coefficients, within 1e-6 (absolute for samples up to 1,
//   relative above): the arithmetic is the same, reassociated (fused multiply-adds, sums
//   in lanes), with the half-band taps that are numerically zero (every odd tap but the
//   centre, all below 1e-16) left out;
// - the coefficients come from oeq::Designer, whose responses are within 1e-4 dB of the
//   plain design's, so at rest the whole channel stays within 2e-5;
// - while a low bell glides, around 1e-2 at 192 kHz (1.2e-2 seen; less at lower rates).
//   The plain least-squares fit of a low bell is so ill-conditioned that the plain
//   formulation differs from itself by up to 2e-3 there when its fit grid moves by one
//   ulp: every tick's slightly different coefficients are amplified by the low-frequency
//   recursions. Only a design repeating its rounding step for step could follow it closer.
struct Channel {
    // One band's smoothed state. Frequency and Q glide on logarithms, so they move evenly
    // along the panel's logarithmic scales; gain glides in dB.
    struct Smoothed {
        double lnFreq = 0.0, lnQ = 0.0, db = 0.0;
    };

    static constexpr int RING = HALFBAND_TAPS;          // 127 samples, stored twice
    static constexpr int DRY = OVERSAMPLER_LATENCY + 1;  // 64

    double fs = 48000.0;
    double fsInternal = 96000.0;
    int factor = 2;
    Biquad sec[4];  // low, Mid 1, Mid 2, Mid 3
    // Oversampler histories hold every sample twice (at p and p + 127), so the newest 127
    // always stand contiguously and the filters never wrap: with the newest at upPos, they
    // are up[upPos + 1 … upPos + 127], oldest first. The decimator keeps the two processed
    // internal samples of each host sample apart: down holds the first of them (the even
    // taps meet only these), downOdd the second (only the centre tap meets those, 32 host
    // samples later); both share downPos. Sized for factor 2 at every rate; at factor 1
    // they are not touched.
    double up[2 * RING] = {};
    double down[2 * RING] = {};
    double downOdd[2 * RING] = {};
    // The dry path is delayed by the oversampler's latency so that the in/out blend never
    // jumps in time: each input is written at dryPos, the one 63 samples older read after it.
    double dry[DRY] = {};
    int upPos = 0, downPos = 0, dryPos = 0;
    Smoothed cur[BAND_COUNT];
    bool ready = false;
    // Two high-band sections, both always running, so that the shelf/bell switch can
    // crossfade instead of clicking.
    Biquad hi[2];
    Band hiBand[2];
    double xfade = 0.0;  // 0 = hi[0], 1 = hi[1]
    int xfadeDir = 0;
    double mix = 1.0;    // 0 = EQ out, 1 = EQ in
    int countdown = 0;   // host samples to the next smoothing tick
    Designer designer;   // the rate-only part of the section design, for fsInternal

    // A new channel is in the state prepare(48000) leaves it in.
    Channel();

    // Activation: chooses the oversampling factor for the host rate, clears the running
    // state and arranges for the next process call to start at its Setting without a glide.
    // Not real-time (it fills the design tables for the new rate).
    void prepare(double rate);
    // Host reset: clears the running state and starts at s at once (no glide, no fade).
    void restart(const Setting& s);
    // Filters n samples of buf in place towards the Setting s. Allocates nothing. Should a
    // sample come out that is not finite (a NaN handed in, a float overflow), it and the rest
    // of the block become silence and every memory is cleared, so nothing stays poisoned.
    void process(float* buf, int n, const Setting& s);
    // Both channels of a stereo pair, each exactly as process() would run it, in one pass
    // with the pair in vector lanes. Channels prepared at different rates are run one
    // after the other.
    static void processStereo(Channel& left, Channel& right, float* l, float* r, int n, const Setting& s);
    // A pair that need not share a setting (the two halves of an M/S or L/R edition), each
    // exactly as process() would run it with its own; while the settings are equal and the
    // channels in step, it costs what processStereo costs.
    static void processPair(Channel& a, Channel& b, float* x, float* y, int n, const Setting& sa, const Setting& sb);

    // Host samples of delay: the oversampler's, also applied to the dry path.
    int latency() const { return factor == 2 ? OVERSAMPLER_LATENCY : 0; }
    // The oversampling factor a host rate gets: 2 below 80 kHz, where the bells near the top
    // of the band would otherwise be cramped against Nyquist, else 1.
    static int factorFor(double rate) { return rate < 80000.0 ? 2 : 1; }
};

}  // namespace oeq
