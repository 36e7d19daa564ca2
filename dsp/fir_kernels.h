// The hot loops of the linear-phase convolver, one table per instruction-set variant
// (dsp/fir_kernels_sse2.cpp, dsp/fir_kernels_avx2.cpp), chosen with the channel's kernels:
// oeq::useIsa switches both. Internal to dsp/.
#pragma once

namespace oeq {
namespace fir {

struct Table {
    // y += Σ_{p < parts} x_p·h_p over n complex values held in split arrays (real parts,
    // imaginary parts), partition p of x and of h at p·stride. n is a multiple of 8.
    void (*cmadd)(float* yr, float* yi, const float* xr, const float* xi, const float* hr, const float* hi,
                  int parts, int stride, int n);
    // out[j] = Σ_{m < taps} h[m]·x[j + m] for j < n: a time-domain FIR with its taps reversed,
    // so x runs oldest first. Reads exactly x[0 … n + taps − 2].
    void (*fir)(const float* h, int taps, const float* x, int n, float* out);
};

extern const Table SSE2_TABLE;
extern const Table AVX2_TABLE;

// The variant oeq::activeIsa() names.
const Table& active();

}  // namespace fir
}  // namespace oeq
