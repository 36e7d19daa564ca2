#include "dsp/simd.h"

#include <atomic>

#include "dsp/kernels.h"

namespace oeq {
namespace {

// Null until the first block or design asks; every thread that races to fill it in picks
// the same table, so the race is harmless.
std::atomic<const kernel::Table*> chosen{nullptr};

const kernel::Table& tableOf(Isa isa) { return isa == Isa::Avx2 ? kernel::AVX2_TABLE : kernel::SSE2_TABLE; }

}  // namespace

bool isaSupported(Isa isa) {
    if (isa == Isa::Sse2) return true;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

Isa activeIsa() { return &kernel::active() == &kernel::AVX2_TABLE ? Isa::Avx2 : Isa::Sse2; }

bool useIsa(Isa isa) {
    if (!isaSupported(isa)) return false;
    chosen.store(&tableOf(isa), std::memory_order_relaxed);
    return true;
}

namespace kernel {

const Table& active() {
    const Table* t = chosen.load(std::memory_order_relaxed);
    if (!t) {
        t = &tableOf(isaSupported(Isa::Avx2) ? Isa::Avx2 : Isa::Sse2);
        chosen.store(t, std::memory_order_relaxed);
    }
    return *t;
}

}  // namespace kernel
}  // namespace oeq
