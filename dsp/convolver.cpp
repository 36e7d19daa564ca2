/*
 * Runs a partitioned convolution. Each call appends input to a shared history and builds every
 * active slot's output from a short direct-form head plus each level's precomputed block. At a
 * level boundary it transforms that level's newest two blocks and computes its next block for
 * every slot. prepare must come first, since install and process use its buffers and plan. The
 * levels share the history and scratch spectra, so their work runs one after another.
 */
#include "dsp/convolver.h"

#include <algorithm>
#include <cstring>

#include "dsp/fir_kernels.h"

namespace oeq {

void Convolver::prepare(const FirPlan& plan) {
    plan_ = plan;
    int largest = 0, widest = 0;
    for (int l = 0; l < plan.levels; ++l) {
        Level& lv = level_[l];
        lv.shape = plan.level[l];
        lv.fft.prepare(2 * lv.shape.block);
        lv.re.assign(size_t(lv.shape.parts) * lv.shape.stride, 0.0f);
        lv.im.assign(size_t(lv.shape.parts) * lv.shape.stride, 0.0f);
        for (auto& o : lv.out) o.assign(lv.shape.block, 0.0f);
        largest = std::max(largest, lv.shape.block);
        widest = std::max(widest, lv.shape.stride);
    }
    // What a run must still find behind its new samples: the largest FFT block's two blocks,
    // the head's history and the dry signal's delay.
    keep_ = std::max({2 * largest, plan.latency + FIR_CHUNK, FIR_HEAD + FIR_CHUNK});
    // Holds keep_ samples of history plus keep_ + FIR_CHUNK new ones, so after a move any run of
    // up to FIR_CHUNK samples still fits.
    in_.assign(2 * keep_ + FIR_CHUNK, 0.0f);
    bins_.assign(largest + 1, Bin{0.0f, 0.0f});
    yr_.assign(widest, 0.0f);
    yi_.assign(widest, 0.0f);
    time_.assign(2 * largest, 0.0f);
    phase_ = 0;
    reset();
}

void Convolver::reset() {
    std::fill(in_.begin(), in_.end(), 0.0f);
    // Starting writes at keep_ leaves a zeroed history behind the first samples, which the head,
    // the FFT blocks and delayed() all read as silence.
    w_ = keep_;
    for (int l = 0; l < plan_.levels; ++l) {
        Level& lv = level_[l];
        std::fill(lv.re.begin(), lv.re.end(), 0.0f);
        std::fill(lv.im.begin(), lv.im.end(), 0.0f);
        for (auto& o : lv.out) std::fill(o.begin(), o.end(), 0.0f);
        lv.newest = 0;
    }
}

void Convolver::install(int slot, const FirKernel& k) {
    // Works out every level's current block for the slot from the spectra already stored, so the
    // new kernel plays without waiting for a boundary.
    for (int l = 0; l < plan_.levels; ++l) nextBlock(level_[l], l, slot, k);
}

void Convolver::nextBlock(Level& lv, int li, int s, const FirKernel& k) {
    const fir::Table& t = fir::active();
    const FirLevel& sh = lv.shape;
    std::fill(yr_.begin(), yr_.begin() + sh.stride, 0.0f);
    std::fill(yi_.begin(), yi_.begin() + sh.stride, 0.0f);
    // Partition p meets the spectrum p blocks old, which stands at newest + p around the ring:
    // two contiguous runs.
    const int first = sh.parts - lv.newest;
    const size_t xo = size_t(lv.newest) * sh.stride, ho = size_t(first) * sh.stride;
    t.cmadd(yr_.data(), yi_.data(), lv.re.data() + xo, lv.im.data() + xo, k.re[li].data(), k.im[li].data(), first,
            sh.stride, sh.stride);
    if (lv.newest > 0)
        t.cmadd(yr_.data(), yi_.data(), lv.re.data(), lv.im.data(), k.re[li].data() + ho, k.im[li].data() + ho,
                lv.newest, sh.stride, sh.stride);
    for (int i = 0; i < sh.bins; ++i) bins_[i] = Bin{yr_[i], yi_[i]};
    lv.fft.inverse(bins_.data(), time_.data());
    // Overlap-save: the second half is the linear convolution of the two blocks' newer one.
    std::copy(time_.begin() + sh.block, time_.begin() + 2 * sh.block, lv.out[s].begin());
}

void Convolver::process(const float* in, int n, const FirKernel* const* kernels, float* const* out) {
    // When there is no room for n more samples, the last keep_ samples slide to the front; no
    // reader looks further back than that.
    if (w_ + n > static_cast<int>(in_.size())) {
        std::memmove(in_.data(), in_.data() + w_ - keep_, sizeof(float) * keep_);
        w_ = keep_;
    }
    std::copy(in, in + n, in_.begin() + w_);
    w_ += n;

    const fir::Table& t = fir::active();
    for (int s = 0; s < SLOTS; ++s) {
        if (!kernels[s]) continue;
        float* y = out[s];
        // The head convolves the n new samples with FIR_HEAD taps, reading the FIR_HEAD − 1 older
        // samples before them.
        t.fir(kernels[s]->head.data(), FIR_HEAD, in_.data() + w_ - n - (FIR_HEAD - 1), n, y);
        for (int l = 0; l < plan_.levels; ++l) {
            // Reads each level's block output from where this run starts inside that level's
            // block.
            const float* o = level_[l].out[s].data() + phase_ % level_[l].shape.block;
            for (int i = 0; i < n; ++i) y[i] += o[i];
        }
    }

    const int largest = plan_.level[plan_.levels - 1].block;
    phase_ = (phase_ + n) % largest;
    for (int l = 0; l < plan_.levels; ++l) {
        Level& lv = level_[l];
        if (phase_ % lv.shape.block != 0) continue;
        // Transforms the last two blocks of input; overlap-save keeps only the second half of the
        // result.
        lv.fft.forward(in_.data() + w_ - 2 * lv.shape.block, bins_.data());
        // Stepping newest back one place makes every stored spectrum one partition older without
        // moving any data.
        lv.newest = (lv.newest + lv.shape.parts - 1) % lv.shape.parts;
        float* re = lv.re.data() + size_t(lv.newest) * lv.shape.stride;
        float* im = lv.im.data() + size_t(lv.newest) * lv.shape.stride;
        for (int i = 0; i < lv.shape.bins; ++i) re[i] = bins_[i].re, im[i] = bins_[i].im;
        for (int s = 0; s < SLOTS; ++s)
            if (kernels[s]) nextBlock(lv, l, s, *kernels[s]);
    }
}

}  // namespace oeq
