// The hot loops of the channel and of the section design, one table per instruction-set
// variant (dsp/kernels_sse2.cpp, dsp/kernels_avx2.cpp). Internal to dsp/.
#pragma once

namespace oeq {
namespace kernel {

constexpr int EVEN_TAPS = 64;   // h[0], h[2], …, h[126]
constexpr int MAX_FIR_RUN = 64; // outputs of one evenFir call
constexpr int SECTIONS = 6;     // sec[0…3], hi[0], hi[1]
constexpr int FIT_POINTS = 48;
constexpr int CHECK_POINTS = 16;

// Coefficients of the six sections, lane by lane (lane 0 left, lane 1 right):
// b0, b1, b2, −a1, −a2. The denominators are stored negated so every term is a multiply-add.
struct alignas(32) ChainCoefs {
    double c[SECTIONS][5][2];
};

// Filter memories of the chain, lane by lane. In a series of direct-form-I sections the
// input history of one section is the output history of the one before, so each value is
// kept once: the chain input's x1, x2, then y1, y2 of sec[0…3], hi[0] and hi[1].
struct alignas(32) ChainState {
    double s[14][2];
};

// The 48-point weighted least-squares sums of a bell (see oeq::Designer), and the targets
// at the 16 check frequencies. Inputs first, results after.
struct BellFit {
    double fa, step;       // fit frequencies fa·step^k, k = 0…47
    double piOverFs;       // π / fs
    double invFreq, invQ;  // 1 / centre frequency, 1 / Q
    double g2;             // G², the prototype's squared peak
    double A0, A1, A2, B0;
    const double* checkF;  // 16 check frequencies and their φ0, φ1, φ2
    const double* checkP0;
    const double* checkP1;
    const double* checkP2;

    double m1, m2;                  // largest φ1, φ2 over the fit points
    double s11, s12, s22, s1, s2;   // Σw·φ1², Σw·φ1·φ2, Σw·φ2², Σw·φ1·R, Σw·φ2·R (unscaled)
    double checkInvT[CHECK_POINTS]; // 1 / target at each check frequency
};

// The first-order shelf's least-squares sums over its 48 rate-only fit points.
struct ShelfFit {
    const double* f;    // fit frequencies
    const double* phi;  // sin²(π·f/fs) at them
    double invFreq, g, invG;

    double K, E, F, D, S;
};

// Where the section chain reads and writes, lane by lane (lane 0 left, lane 1 right; a lone
// channel points lane 1 at zeros and at a scratch sink).
struct ChainIo {
    const double* in[2][2];  // [internal sample of the host sample][lane]
    double* out[2][2];
    // At factor 2 in[1] holds the host-rate input itself: only the centre tap of the odd
    // phase is not numerically zero, so the second internal sample is oddScale·x.
    double oddScale;
};

struct Table {
    // out[j] = scale·Σ_m taps[m]·x[j + m] for m < 64 and j < count ≤ 64; reads exactly
    // x[0 … count + 62]. The sum runs from m = 63 down, newest sample first when x runs
    // oldest first.
    void (*evenFir)(const double* taps, const double* x, int count, double scale, double* out);
    // Host samples begin … begin + count − 1 through the six sections, factor internal
    // samples each. xf holds each lane's crossfade position, constant over the run; the high
    // sections' outputs are blended as the plain rule says (≤ 0 → hi[0], ≥ 1 → hi[1]).
    void (*chain)(ChainState& st, const ChainCoefs& k, const double* xf, const ChainIo& io, int begin, int count,
                  int factor);
    void (*bellFit)(BellFit& b);
    // err[c] = worst ratio either way up between candidate c's squared magnitude
    // (cand[3c], cand[3c + 1], cand[3c + 2] = B0, B1, B2) and the target over the first n
    // check frequencies, 1e9 if it is not positive at one of them. Needs bellFit's checkInvT.
    void (*bellErrors)(const BellFit& b, int n, const double* cand, double* err);
    void (*shelfFit)(ShelfFit& s);
};

extern const Table SSE2_TABLE;
extern const Table AVX2_TABLE;

// The table selected for this processor, or the one a test forced (oeq::useIsa).
const Table& active();

}  // namespace kernel
}  // namespace oeq
