// Which instruction-set variant of the hot kernels runs. The library is built for plain
// x86-64 (SSE2); the AVX2/FMA kernels are compiled with function-level target attributes
// and chosen at run time when the processor has both extensions.
#pragma once

namespace oeq {

enum class Isa { Sse2, Avx2 };

// True when this processor can run the variant (SSE2 always).
bool isaSupported(Isa isa);
// The variant that every later block and design uses.
Isa activeIsa();
// Forces a variant for every instance in the process, so tests can compare each one with
// the literal twin. Refuses (returns false, changes nothing) when the processor lacks it.
// Not for the audio thread of a running plug-in: the switch is meant for tests.
bool useIsa(Isa isa);

}  // namespace oeq
