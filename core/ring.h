// A lock-free single-producer, single-consumer ring of the analyser's signal: the audio
// thread writes, the editor's thread reads. Each slot holds one moment's pair, the input
// and the output sample, in one 64-bit word, so the pair can never come apart and the
// writer pays one store per sample. The writer never waits: when the reader falls behind,
// the oldest audio is overwritten and the reader skips to the newest it can still trust.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace oeq {

class SampleRing {
public:
    // Capacity rounds up to a power of two. Allocates: main thread only.
    explicit SampleRing(size_t capacity) {
        size_t c = 1;
        while (c < capacity) c <<= 1;
        data_.reset(new std::atomic<uint64_t>[c]);
        for (size_t i = 0; i < c; ++i) data_[i].store(0, std::memory_order_relaxed);
        size_ = c;
        mask_ = c - 1;
    }
    size_t capacity() const { return size_; }

    // Producer: appends n pairs, overwriting the oldest when full. The output is outA, or
    // the mean of outA and outB when outB is given (a stereo pair). Real-time safe.
    void write(const float* in, const float* outA, const float* outB, size_t n) {
        uint64_t w = written_.load(std::memory_order_relaxed);
        // Only the newest `capacity` pairs of a long block can survive anyway.
        if (n > size_) {
            const size_t skip = n - size_;
            w += skip, in += skip, outA += skip, outB = outB ? outB + skip : nullptr;
            n = size_;
        }
        // The claim goes out before the samples, and each sample is a release store, so a
        // reader that saw any of them also sees how far the writer may have reached. On
        // x86 these are plain moves.
        claimed_.store(w + n, std::memory_order_relaxed);
        // Pairs are made in vector lanes a piece at a time; only the stores are one by one.
        constexpr size_t PIECE = 64;
        uint64_t pairs[PIECE];
        for (size_t done = 0; done < n;) {
            // A piece never crosses the end of the storage, so its slots are contiguous.
            const size_t at = static_cast<size_t>((w + done) & mask_);
            const size_t k = std::min({PIECE, n - done, size_ - at});
            if (outB)
                for (size_t i = 0; i < k; ++i) pairs[i] = pack(in[done + i], 0.5f * (outA[done + i] + outB[done + i]));
            else
                for (size_t i = 0; i < k; ++i) pairs[i] = pack(in[done + i], outA[done + i]);
            std::atomic<uint64_t>* slot = &data_[at];
            for (size_t i = 0; i < k; ++i) slot[i].store(pairs[i], std::memory_order_release);
            done += k;
        }
        written_.store(w + n, std::memory_order_release);
    }

    // Consumer: copies up to max pairs that arrived since the last read into in and out and
    // returns how many. After an overrun it resumes at the oldest pair that the writer
    // cannot be overwriting while it copies, and reports the gap in `lost`.
    size_t read(float* in, float* out, size_t max, uint64_t* lost = nullptr) {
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
        for (size_t i = 0; i < n; ++i) unpack(data_[(r + i) & mask_].load(std::memory_order_acquire), in[i], out[i]);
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
    static uint64_t pack(float in, float out) {
        uint32_t a, b;
        std::memcpy(&a, &in, sizeof a);
        std::memcpy(&b, &out, sizeof b);
        return a | uint64_t(b) << 32;
    }
    static void unpack(uint64_t v, float& in, float& out) {
        const uint32_t a = static_cast<uint32_t>(v), b = static_cast<uint32_t>(v >> 32);
        std::memcpy(&in, &a, sizeof a);
        std::memcpy(&out, &b, sizeof b);
    }

    // Atomics: a pair the writer overwrites while the reader copies it is a stale read of
    // audio, caught by the check after the copy, never a data race.
    std::unique_ptr<std::atomic<uint64_t>[]> data_;
    size_t size_ = 0;
    size_t mask_ = 0;
    std::atomic<uint64_t> claimed_{0};  // how far the writer may be writing
    std::atomic<uint64_t> written_{0};  // how far the pairs are complete
    uint64_t read_ = 0;                 // consumer only
};

}  // namespace oeq
