// The baseline variant: SSE2, which every x86-64 processor has. Two lanes everywhere, and
// separate multiplies and adds.
#include <emmintrin.h>

#include "dsp/kernels.h"

#define OEQ_KERNEL_TARGET

namespace oeq {
namespace kernel {
namespace {

using VW = __m128d;
// Two doubles per vector, so every W-wide step here covers half as many points as the AVX2
// variant.
constexpr int W = 2;
inline VW wzero() { return _mm_setzero_pd(); }
inline VW wset1(double v) { return _mm_set1_pd(v); }
inline VW wload(const double* p) { return _mm_loadu_pd(p); }
inline void wstore(double* p, VW v) { _mm_storeu_pd(p, v); }
inline VW wadd(VW a, VW b) { return _mm_add_pd(a, b); }
inline VW wsub(VW a, VW b) { return _mm_sub_pd(a, b); }
inline VW wmul(VW a, VW b) { return _mm_mul_pd(a, b); }
inline VW wdiv(VW a, VW b) { return _mm_div_pd(a, b); }
// A separate multiply and add rounds twice, where the AVX2 fused version rounds once. Results may
// differ from the AVX2 variant in the last bits.
inline VW wmadd(VW a, VW b, VW c) { return _mm_add_pd(_mm_mul_pd(a, b), c); }
inline VW wmax(VW a, VW b) { return _mm_max_pd(a, b); }
inline VW wmin(VW a, VW b) { return _mm_min_pd(a, b); }
inline VW wcmpgt(VW a, VW b) { return _mm_cmpgt_pd(a, b); }
inline VW wor(VW a, VW b) { return _mm_or_pd(a, b); }
// XOR with all ones flips every bit, turning a compare mask into its complement.
inline VW wnot(VW a) { return _mm_xor_pd(a, _mm_castsi128_pd(_mm_set1_epi32(-1))); }
// SSE2 has no blend instruction, so the select is built from and, andnot and or. It needs each
// mask lane to be all ones or all zeros, as the compares produce.
inline VW wselect(VW mask, VW a, VW b) { return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b)); }
// _mm_set_pd takes the high lane first, so lane 0 is a: wramp(10, 0.5) gives {10, 10.5}.
inline VW wramp(double a, double d) { return _mm_set_pd(a + d, a); }
// Lane 0 is a and lane 1 is a·r: wgeometric(2, 3) gives {2, 6}.
inline VW wgeometric(double a, double r) { return _mm_set_pd(a * r, a); }
// movemask packs the two sign bits into bits 0 and 1, so 3 means both lanes are set.
inline bool wallSet(VW mask) { return _mm_movemask_pd(mask) == 3; }

using VP = __m128d;
inline VP pzero() { return _mm_setzero_pd(); }
inline VP pset1(double v) { return _mm_set1_pd(v); }
// The aligned load requires p to be 16-byte aligned, and so does pstore below.
inline VP pload(const double* p) { return _mm_load_pd(p); }
inline void pstore(double* p, VP v) { _mm_store_pd(p, v); }
inline VP psub(VP a, VP b) { return _mm_sub_pd(a, b); }
inline VP pmul(VP a, VP b) { return _mm_mul_pd(a, b); }
inline VP pmadd(VP a, VP b, VP c) { return _mm_add_pd(_mm_mul_pd(a, b), c); }
inline VP pcmple(VP a, VP b) { return _mm_cmple_pd(a, b); }
inline VP pcmpge(VP a, VP b) { return _mm_cmpge_pd(a, b); }
inline VP pset2(double lo, double hi) { return _mm_set_pd(hi, lo); }
// The low lane goes to lo and the high lane to hi.
inline void pstoreLanes(double* lo, double* hi, VP v) { _mm_storel_pd(lo, v), _mm_storeh_pd(hi, v); }
// Lanes of a where the mask is set, of b elsewhere.
inline VP pselect(VP mask, VP a, VP b) { return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b)); }

}  // namespace

#include "dsp/kernels.inc"

// The slots are in the same order as AVX2_TABLE, so active() can hand out either table.
const Table SSE2_TABLE = {evenFir, chain, bellFit, bellErrors, shelfFit};

}  // namespace kernel
}  // namespace oeq
