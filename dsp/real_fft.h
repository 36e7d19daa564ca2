// A real-input FFT of one size in both directions, over Debian's KissFFT (single precision).
// KissFFT stays out of this header, so its users need neither its headers nor its compile
// definitions: a bin here is laid out as KissFFT's complex value is.
#pragma once

namespace oeq {

struct Bin {
    float re, im;
};

class RealFft {
public:
    RealFft() = default;
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    // Allocates both directions for n points. n must be even and have no prime factor above 5:
    // KissFFT allocates scratch inside every transform of any other size.
    void prepare(int n);
    int size() const { return n_; }

    // n real points to n/2 + 1 bins, unscaled. Allocation-free; one transform at a time per
    // object (the configurations keep their own scratch).
    void forward(const float* time, Bin* bins);
    // n/2 + 1 bins to n real points, unscaled: inverse(forward(x)) is n·x.
    void inverse(const Bin* bins, float* time);

private:
    void release();
    int n_ = 0;
    void* fwd_ = nullptr;
    void* inv_ = nullptr;
};

}  // namespace oeq
