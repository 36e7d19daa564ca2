// The linear-phase mode's kernel at one host rate: how long it is, and how the convolver
// splits it into a time-domain head and one or two levels of equal FFT partitions.
#pragma once

#include <vector>

namespace oeq {

// Taps run in the time domain, which is also the first level's block: the first FFT partition
// starts one block in, so its block is complete before any output needs it and the convolver
// adds no latency of its own at any host block length.
constexpr int FIR_HEAD = 256;
// The most samples the convolver runs between two level boundaries.
constexpr int FIR_CHUNK = FIR_HEAD;
constexpr int FIR_MAX_LEVELS = 2;
// Complex values are stored in split arrays padded to whole vectors.
constexpr int FIR_BIN_ALIGN = 8;

// Equal partitions of `block` taps from tap `offset` on, each run by an FFT of 2·block points.
// `offset` equals `block`, so every boundary computes exactly the next block's output.
struct FirLevel {
    int block = 0;
    int parts = 0;
    int offset = 0;
    int bins = 0;    // block + 1 complex values per partition spectrum
    int stride = 0;  // floats per partition in the split arrays: bins rounded up to FIR_BIN_ALIGN
};

struct FirPlan {
    double rate = 0.0;
    int latency = 0;  // where the kernel's centre tap sits
    int length = 0;   // 2·latency + 1: odd, so the kernel is symmetric about a whole sample
    int padded = 0;   // taps the head and the partitions cover, length or more (zeros past it)
    int levels = 0;
    FirLevel level[FIR_MAX_LEVELS];
    int designSize = 0;  // the inverse FFT that samples the analog magnitude
    int fade = 0;        // samples of a crossfade from one kernel to the next: 20 ms or more
};

// The plan for a host rate (a rate that is not a positive number counts as 48 kHz). The
// kernel spans 0.42 s at every rate, which keeps its magnitude within 0.1 dB of the analog
// shape from 40 Hz to 20 kHz and within 0.5 dB from 20 to 40 Hz for every setting; far above
// 192 kHz it is held at 2^17 taps.
//
// Partitions: FIR_HEAD taps in the time domain, then partitions of FIR_HEAD taps, and when
// those would be more than FIR_MAX_HEAD_PARTS, partitions of FIR_TAIL_BLOCK taps from tap
// FIR_TAIL_BLOCK on. KissFFT's transforms, not the multiply-adds, set the cost: every level
// adds a forward and an inverse transform per block, about as dear per sample at any block
// length, so up to 48 kHz one level of short partitions is the cheaper way (a quarter less at
// 48 kHz than a second level of 2048, a third less while a crossfade runs), and a growing level
// pays off only for the longer kernels of the higher rates. `tailBlock` forces a second level
// of that block length (a power of two above FIR_HEAD), for tests and benchmarks; 0 chooses as
// above.
constexpr int FIR_TAIL_BLOCK = 4096;
constexpr int FIR_MAX_HEAD_PARTS = 96;
FirPlan firPlan(double rate, int tailBlock = 0);

// One kernel as the convolver reads it, made by oeq::FirDesigner.
struct FirKernel {
    // Taps 0 … FIR_HEAD − 1 reversed (tap FIR_HEAD − 1 first), as fir::Table::fir takes them.
    std::vector<float> head;
    // Per level, the spectra of its partitions in split arrays, partition p at p·stride (the
    // padding past `bins` stays zero), scaled by 1/(2·block) so the inverse FFT needs no scaling.
    std::vector<float> re[FIR_MAX_LEVELS], im[FIR_MAX_LEVELS];

    // Zeroed storage for the plan: a kernel that is silent.
    void allocate(const FirPlan& plan);
};

}  // namespace oeq
