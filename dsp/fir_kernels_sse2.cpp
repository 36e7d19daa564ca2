// The baseline variant: SSE2, four floats per vector, separate multiplies and adds; and the
// choice between the variants.
#include <emmintrin.h>

#include "dsp/fir_kernels.h"
#include "dsp/simd.h"

#define OEQ_KERNEL_TARGET

namespace oeq {
namespace fir {
namespace {

using V = __m128;
constexpr int W = 4;
inline V vzero() { return _mm_setzero_ps(); }
inline V vset1(float v) { return _mm_set1_ps(v); }
inline V vload(const float* p) { return _mm_loadu_ps(p); }
inline void vstore(float* p, V v) { _mm_storeu_ps(p, v); }
inline V vmadd(V a, V b, V c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
inline V vnmadd(V a, V b, V c) { return _mm_sub_ps(c, _mm_mul_ps(a, b)); }

}  // namespace

#include "dsp/fir_kernels.inc"

const Table SSE2_TABLE = {cmadd, fir};

const Table& active() { return activeIsa() == Isa::Avx2 ? AVX2_TABLE : SSE2_TABLE; }

}  // namespace fir
}  // namespace oeq
