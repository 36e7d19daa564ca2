// The AVX2/FMA variant: eight floats per vector and fused multiply-adds, built for AVX2 function
// by function (target attributes); fir::active() picks it only where oeq::activeIsa() does.
#include <immintrin.h>

#include "dsp/fir_kernels.h"

#define OEQ_KERNEL_TARGET __attribute__((target("avx2,fma")))

namespace oeq {
namespace fir {
namespace {

using V = __m256;
constexpr int W = 8;
OEQ_KERNEL_TARGET inline V vzero() { return _mm256_setzero_ps(); }
OEQ_KERNEL_TARGET inline V vset1(float v) { return _mm256_set1_ps(v); }
OEQ_KERNEL_TARGET inline V vload(const float* p) { return _mm256_loadu_ps(p); }
OEQ_KERNEL_TARGET inline void vstore(float* p, V v) { _mm256_storeu_ps(p, v); }
OEQ_KERNEL_TARGET inline V vmadd(V a, V b, V c) { return _mm256_fmadd_ps(a, b, c); }
OEQ_KERNEL_TARGET inline V vnmadd(V a, V b, V c) { return _mm256_fnmadd_ps(a, b, c); }

}  // namespace

#include "dsp/fir_kernels.inc"

const Table AVX2_TABLE = {cmadd, fir};

}  // namespace fir
}  // namespace oeq
