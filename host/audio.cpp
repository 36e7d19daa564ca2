/*
 * Keeps each channel's samples in its own vector, in the precision chosen at construction, with
 * GUARD sentinel samples before and after the frames. allocate builds the storage, the per-channel
 * pointer arrays and the clap_audio_buffer_t that points at them. Tests hand buffer() to the
 * plug-in, then ask guardsIntact() whether anything outside the frames changed.
 */
#include "host/audio.h"

#include <cstring>

namespace oeqhost {

namespace {

// An unusual NaN payload: no plug-in writes it by accident.
template <class T>
T guardValue();
template <>
float guardValue<float>() {
    const uint32_t bits = 0x7fc0deadu;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
template <>
double guardValue<double>() {
    const uint64_t bits = 0x7ff8deadbeef0badull;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

template <class T>
void fillGuards(std::vector<T>& v) {
    const T g = guardValue<T>();
    for (size_t i = 0; i < AudioBuffer::GUARD; ++i) {
        v[i] = g;
        v[v.size() - 1 - i] = g;
    }
}

template <class T>
bool guardsOk(const std::vector<T>& v) {
    const T g = guardValue<T>();
    // Compared with memcmp because a NaN never equals itself under ==, so a bitwise match is the
    // only way to see that the pattern is unchanged.
    for (size_t i = 0; i < AudioBuffer::GUARD; ++i)
        if (std::memcmp(&v[i], &g, sizeof g) != 0 || std::memcmp(&v[v.size() - 1 - i], &g, sizeof g) != 0)
            return false;
    return true;
}

}  // namespace

AudioBuffer::AudioBuffer(uint32_t channels, uint32_t frames, bool doublePrecision)
    : channels_(channels), frames_(frames), double_(doublePrecision) {
    allocate();
}

void AudioBuffer::allocate() {
    // Each channel is GUARD samples, the frames, then GUARD samples: with frames 4 that is 36
    // samples, guards at 0…15 and 20…35, and the channel pointer at index 16.
    const size_t len = frames_ + 2 * GUARD;
    store32_.clear();
    store64_.clear();
    ptr32_.clear();
    ptr64_.clear();
    for (uint32_t c = 0; c < channels_; ++c) {
        if (double_) {
            store64_.emplace_back(len, 0.0);
            fillGuards(store64_.back());
            ptr64_.push_back(store64_.back().data() + GUARD);
        } else {
            store32_.emplace_back(len, 0.0f);
            fillGuards(store32_.back());
            ptr32_.push_back(store32_.back().data() + GUARD);
        }
    }
    // Set after the loop; pointers taken earlier from buffer() or f32/f64 dangle once resize
    // rebuilds the storage, so callers must fetch them again.
    buf_.data32 = double_ ? nullptr : ptr32_.data();
    buf_.data64 = double_ ? ptr64_.data() : nullptr;
    buf_.channel_count = channels_;
}

float* AudioBuffer::f32(uint32_t ch) { return !double_ && ch < channels_ ? ptr32_[ch] : nullptr; }
double* AudioBuffer::f64(uint32_t ch) { return double_ && ch < channels_ ? ptr64_[ch] : nullptr; }
const float* AudioBuffer::f32(uint32_t ch) const { return !double_ && ch < channels_ ? ptr32_[ch] : nullptr; }
const double* AudioBuffer::f64(uint32_t ch) const { return double_ && ch < channels_ ? ptr64_[ch] : nullptr; }

void AudioBuffer::resize(uint32_t frames) {
    frames_ = frames;
    allocate();
}

void AudioBuffer::makeEmpty() {
    buf_.data32 = nullptr;
    buf_.data64 = nullptr;
}

// Writes only the frames, never the guard zones, so fill cannot disturb what guardsIntact checks.
void AudioBuffer::fill(double value) {
    for (uint32_t c = 0; c < channels_; ++c)
        for (uint32_t i = 0; i < frames_; ++i) {
            if (double_)
                ptr64_[c][i] = value;
            else
                ptr32_[c][i] = static_cast<float>(value);
        }
}

bool AudioBuffer::guardsIntact() const {
    for (const auto& v : store32_)
        if (!guardsOk(v)) return false;
    for (const auto& v : store64_)
        if (!guardsOk(v)) return false;
    return true;
}

}  // namespace oeqhost
