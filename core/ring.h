// A lock-free single-producer, single-consumer ring of samples: the audio thread writes,
// the editor's thread reads. The writer never waits: when the reader falls behind, the
// oldest audio is overwritten and the reader skips to the newest it can still trust.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace oeq {

class SampleRing {
public:
    // Capacity rounds up to a power of two. Allocates: main thread only.
    explicit SampleRing(size_t capacity) {
        size_t c = 1;
        while (c < capacity) c <<= 1;
        data_.reset(new std::atomic<float>[c]);
        for (size_t i = 0; i < c; ++i) data_[i].store(0.0f, std::memory_order_relaxed);
        size_ = c;
        mask_ = c - 1;
    }
    size_t capacity() const { return size_; }

    // Producer: appends n samples, overwriting the oldest when full. Real-time safe.
    void write(const float* x, size_t n) {
        uint64_t w = written_.load(std::memory_order_relaxed);
        // Only the newest `capacity` samples of a long block can survive anyway.
        if (n > size_) {
            w += n - size_;
            x += n - size_;
            n = size_;
        }
        // The claim goes out before the samples, and each sample is a release store, so a
        // reader that saw any of them also sees how far the writer may have reached. On
        // x86 these are plain moves.
        claimed_.store(w + n, std::memory_order_relaxed);
        for (size_t i = 0; i < n; ++i) data_[(w + i) & mask_].store(x[i], std::memory_order_release);
        written_.store(w + n, std::memory_order_release);
    }

    // Producer: appends the mean of two channels, sample by sample.
    void writeMean(const float* a, const float* b, size_t n) {
        uint64_t w = written_.load(std::memory_order_relaxed);
        if (n > size_) {
            w += n - size_;
            a += n - size_;
            b += n - size_;
            n = size_;
        }
        claimed_.store(w + n, std::memory_order_relaxed);
        for (size_t i = 0; i < n; ++i) data_[(w + i) & mask_].store(0.5f * (a[i] + b[i]), std::memory_order_release);
        written_.store(w + n, std::memory_order_release);
    }

    // Consumer: copies up to max samples that arrived since the last read into out and
    // returns how many. After an overrun it resumes at the oldest sample that the writer
    // cannot be overwriting while it copies, and reports the gap in `lost`.
    size_t read(float* out, size_t max, uint64_t* lost = nullptr) {
        const uint64_t w = written_.load(std::memory_order_acquire);
        uint64_t r = read_;
        // Half the ring is kept as a margin against a writer that moves on while we copy.
        const uint64_t keep = size_ / 2;
        uint64_t skipped = 0;
        if (w - r > keep) {
            skipped = w - keep - r;
            r = w - keep;
        }
        const size_t n = static_cast<size_t>(std::min<uint64_t>(w - r, max));
        for (size_t i = 0; i < n; ++i) out[i] = data_[(r + i) & mask_].load(std::memory_order_acquire);
        // A copy the writer may have lapped meanwhile is not to be trusted: drop it.
        const uint64_t reach = claimed_.load(std::memory_order_relaxed);
        if (reach - r > size_) {
            read_ = reach - keep;
            if (lost) *lost = skipped + (reach - keep - r);
            return 0;
        }
        read_ = r + n;
        if (lost) *lost = skipped;
        return n;
    }

    // Consumer: forgets everything written so far.
    void clear() { read_ = written_.load(std::memory_order_acquire); }

private:
    // Atomics: a sample the writer overwrites while the reader copies it is a stale read of
    // audio, caught by the check after the copy, never a data race.
    std::unique_ptr<std::atomic<float>[]> data_;
    size_t size_ = 0;
    size_t mask_ = 0;
    std::atomic<uint64_t> claimed_{0};  // how far the writer may be writing
    std::atomic<uint64_t> written_{0};  // how far the samples are complete
    uint64_t read_ = 0;  // consumer only
};

}  // namespace oeq
