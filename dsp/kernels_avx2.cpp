// The AVX2/FMA variant: four lanes across time in the oversampler and across fit points in
// the design, fused multiply-adds in the section chain. Only the functions below are built
// for AVX2 (function-level target attributes); oeq::kernel::active() calls them only on a
// processor that reports both AVX2 and FMA.
#include <immintrin.h>

#include "dsp/kernels.h"

#define OEQ_KERNEL_TARGET __attribute__((target("avx2,fma")))

namespace oeq {
namespace kernel {
namespace {

using VW = __m256d;
constexpr int W = 4;
OEQ_KERNEL_TARGET inline VW wzero() { return _mm256_setzero_pd(); }
OEQ_KERNEL_TARGET inline VW wset1(double v) { return _mm256_set1_pd(v); }
OEQ_KERNEL_TARGET inline VW wload(const double* p) { return _mm256_loadu_pd(p); }
OEQ_KERNEL_TARGET inline void wstore(double* p, VW v) { _mm256_storeu_pd(p, v); }
OEQ_KERNEL_TARGET inline VW wadd(VW a, VW b) { return _mm256_add_pd(a, b); }
OEQ_KERNEL_TARGET inline VW wsub(VW a, VW b) { return _mm256_sub_pd(a, b); }
OEQ_KERNEL_TARGET inline VW wmul(VW a, VW b) { return _mm256_mul_pd(a, b); }
OEQ_KERNEL_TARGET inline VW wdiv(VW a, VW b) { return _mm256_div_pd(a, b); }
OEQ_KERNEL_TARGET inline VW wmadd(VW a, VW b, VW c) { return _mm256_fmadd_pd(a, b, c); }
OEQ_KERNEL_TARGET inline VW wmax(VW a, VW b) { return _mm256_max_pd(a, b); }
OEQ_KERNEL_TARGET inline VW wmin(VW a, VW b) { return _mm256_min_pd(a, b); }
OEQ_KERNEL_TARGET inline VW wcmpgt(VW a, VW b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
OEQ_KERNEL_TARGET inline VW wor(VW a, VW b) { return _mm256_or_pd(a, b); }
OEQ_KERNEL_TARGET inline VW wnot(VW a) { return _mm256_xor_pd(a, _mm256_castsi256_pd(_mm256_set1_epi32(-1))); }
OEQ_KERNEL_TARGET inline VW wselect(VW mask, VW a, VW b) { return _mm256_blendv_pd(b, a, mask); }
OEQ_KERNEL_TARGET inline VW wramp(double a, double d) { return _mm256_set_pd(a + 3 * d, a + 2 * d, a + d, a); }
OEQ_KERNEL_TARGET inline VW wgeometric(double a, double r) {
    const double a1 = a * r, a2 = a1 * r;
    return _mm256_set_pd(a2 * r, a2, a1, a);
}
OEQ_KERNEL_TARGET inline bool wallSet(VW mask) { return _mm256_movemask_pd(mask) == 15; }

using VP = __m128d;
OEQ_KERNEL_TARGET inline VP pzero() { return _mm_setzero_pd(); }
OEQ_KERNEL_TARGET inline VP pset1(double v) { return _mm_set1_pd(v); }
OEQ_KERNEL_TARGET inline VP pload(const double* p) { return _mm_load_pd(p); }
OEQ_KERNEL_TARGET inline void pstore(double* p, VP v) { _mm_store_pd(p, v); }
OEQ_KERNEL_TARGET inline VP psub(VP a, VP b) { return _mm_sub_pd(a, b); }
OEQ_KERNEL_TARGET inline VP pmul(VP a, VP b) { return _mm_mul_pd(a, b); }
OEQ_KERNEL_TARGET inline VP pmadd(VP a, VP b, VP c) { return _mm_fmadd_pd(a, b, c); }
OEQ_KERNEL_TARGET inline VP pcmple(VP a, VP b) { return _mm_cmp_pd(a, b, _CMP_LE_OQ); }
OEQ_KERNEL_TARGET inline VP pcmpge(VP a, VP b) { return _mm_cmp_pd(a, b, _CMP_GE_OQ); }
OEQ_KERNEL_TARGET inline VP pset2(double lo, double hi) { return _mm_set_pd(hi, lo); }
OEQ_KERNEL_TARGET inline void pstoreLanes(double* lo, double* hi, VP v) { _mm_storel_pd(lo, v), _mm_storeh_pd(hi, v); }
// Lanes of a where the mask is set, of b elsewhere.
OEQ_KERNEL_TARGET inline VP pselect(VP mask, VP a, VP b) { return _mm_blendv_pd(b, a, mask); }

// The even-tap filter over time, four outputs per vector. The kernel is symmetric, so
// the two samples that share a tap are added first: half the multiply-adds, and the adds
// run beside them. Every input vector is loaded once, aligned, and the views shifted by
// one, two and three samples are made from it and its neighbour in registers: unaligned
// loads would split a cache line every other time, and the loads would set the pace.
OEQ_KERNEL_TARGET inline void firPass(const VW* h, const double* a, double scale, double* out) {
    // One group of four outputs at a time, with a separate accumulator per view, so four
    // multiply-add chains run side by side and few registers are live.
    for (int g = 0; g < 8; ++g) {
        const double* x = a + 4 * g;
        VW acc0 = _mm256_setzero_pd(), acc1 = acc0, acc2 = acc0, acc3 = acc0;
        // Taps 4q + d (front, from the oldest sample) and 63 − 4q − d (back, from the
        // newest) meet the same coefficient.
        VW front = _mm256_load_pd(x);
        VW back = _mm256_load_pd(x + EVEN_TAPS);
        for (int q = 0; q < EVEN_TAPS / 8; ++q) {
            const VW f4 = _mm256_load_pd(x + 4 * q + 4);
            const VW f2 = _mm256_permute2f128_pd(front, f4, 0x21);
            const VW f1 = _mm256_shuffle_pd(front, f2, 0x5);
            const VW f3 = _mm256_shuffle_pd(f2, f4, 0x5);
            const VW b0 = _mm256_load_pd(x + EVEN_TAPS - 4 * q - 4);
            const VW b2 = _mm256_permute2f128_pd(b0, back, 0x21);
            const VW b1 = _mm256_shuffle_pd(b0, b2, 0x5);
            const VW b3 = _mm256_shuffle_pd(b2, back, 0x5);
            acc0 = _mm256_fmadd_pd(h[4 * q], _mm256_add_pd(front, b3), acc0);
            acc1 = _mm256_fmadd_pd(h[4 * q + 1], _mm256_add_pd(f1, b2), acc1);
            acc2 = _mm256_fmadd_pd(h[4 * q + 2], _mm256_add_pd(f2, b1), acc2);
            acc3 = _mm256_fmadd_pd(h[4 * q + 3], _mm256_add_pd(f3, b0), acc3);
            front = f4;
            back = b0;
        }
        const VW sum = _mm256_add_pd(_mm256_add_pd(acc3, acc2), _mm256_add_pd(acc1, acc0));
        _mm256_storeu_pd(out + 4 * g, _mm256_mul_pd(sum, _mm256_set1_pd(scale)));
    }
}

OEQ_KERNEL_TARGET void evenFir(const double* taps, const double* x, int count, double scale, double* out) {
    constexpr int SPAN = 32;
    VW h[EVEN_TAPS];
    for (int m = 0; m < EVEN_TAPS; ++m) h[m] = _mm256_set1_pd(taps[m]);
    // An aligned, zero-padded private copy: whole passes never read past what the caller
    // owns, and every load above is aligned.
    alignas(32) double a[MAX_FIR_RUN + EVEN_TAPS + SPAN];
    const int used = count + EVEN_TAPS - 1;
    const int padded = (count + SPAN - 1) / SPAN * SPAN + EVEN_TAPS;
    int i = 0;
    for (; i + 4 <= used; i += 4) _mm256_store_pd(a + i, _mm256_loadu_pd(x + i));
    for (; i < used; ++i) a[i] = x[i];
    for (; i < padded; ++i) a[i] = 0.0;
    for (int r = 0; r < count; r += SPAN) firPass(h, a + r, scale, out + r);
}

}  // namespace

#define OEQ_KERNEL_OWN_FIR
#include "dsp/kernels.inc"

const Table AVX2_TABLE = {evenFir, chain, bellFit, bellErrors, shelfFit};

}  // namespace kernel
}  // namespace oeq
