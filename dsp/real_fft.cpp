/*
 * Wraps KissFFT's real transform for one size at a time. prepare() frees any earlier pair of
 * configurations and allocates a forward and an inverse one, forward() and inverse() run them on
 * the caller's buffers, and the destructor releases both. prepare() must come before any
 * transform; calling it again with the current size does nothing.
 */
#include "dsp/real_fft.h"

#include <kissfft/kiss_fftr.h>

#include <new>
#include <stdexcept>

namespace oeq {

static_assert(sizeof(Bin) == sizeof(kiss_fft_cpx), "a Bin is a KissFFT complex value");

namespace {

// Example: 12 passes the even test, and dividing by 2, 2 and 3 leaves 1, so it is accepted; 14
// leaves 7 and is refused.
bool smoothSize(int n) {
    if (n < 2 || n % 2 != 0) return false;
    for (int p : {2, 3, 5})
        while (n % p == 0) n /= p;
    return n == 1;
}

}  // namespace

RealFft::~RealFft() { release(); }

void RealFft::release() {
    kiss_fftr_free(fwd_);
    kiss_fftr_free(inv_);
    fwd_ = inv_ = nullptr;
    n_ = 0;
}

void RealFft::prepare(int n) {
    if (n == n_) return;
    if (!smoothSize(n)) throw std::invalid_argument("RealFft: size must be even with factors 2, 3 and 5 only");
    release();
    fwd_ = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    inv_ = kiss_fftr_alloc(n, 1, nullptr, nullptr);
    if (!fwd_ || !inv_) {
        release();
        throw std::bad_alloc();
    }
    n_ = n;
}

void RealFft::forward(const float* time, Bin* bins) {
    kiss_fftr(static_cast<kiss_fftr_cfg>(fwd_), time, reinterpret_cast<kiss_fft_cpx*>(bins));
}

void RealFft::inverse(const Bin* bins, float* time) {
    kiss_fftri(static_cast<kiss_fftr_cfg>(inv_), reinterpret_cast<const kiss_fft_cpx*>(bins), time);
}

}  // namespace oeq
