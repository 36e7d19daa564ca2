// Flush-to-zero and denormals-are-zero for one processing call, so decaying filter
// memories reach exact zeros instead of the slow denormal range; the caller's mode
// comes back when the guard goes.
#pragma once

#include <xmmintrin.h>

namespace oeq {

class DenormalGuard {
public:
    DenormalGuard() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040); }
    ~DenormalGuard() { _mm_setcsr(saved_); }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    unsigned int saved_;
};

}  // namespace oeq
