#pragma once
// Audio buffers as a host hands them to process: per-channel storage behind a clap_audio_buffer_t.

#include "clap/clap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/process.h"

namespace oeqhost {

class AudioBuffer {
public:
    // Every channel sits between guard zones filled with a fixed pattern, so a plug-in that
    // reads or writes past `frames` is caught by guardsIntact() instead of corrupting the heap.
    static constexpr size_t GUARD = 16;

    AudioBuffer(uint32_t channels, uint32_t frames, bool doublePrecision = false);
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    uint32_t channels() const { return channels_; }
    uint32_t frames() const { return frames_; }
    bool isDouble() const { return double_; }

    // Null for the precision the buffer does not have.
    float* f32(uint32_t ch);
    double* f64(uint32_t ch);
    const float* f32(uint32_t ch) const;
    const double* f64(uint32_t ch) const;

    const clap_audio_buffer_t* buffer() const { return &buf_; }
    clap_audio_buffer_t* buffer() { return &buf_; }

    // New length; contents become zero and the guards are refilled.
    void resize(uint32_t frames);
    // Neither data32 nor data64, as a broken host might send.
    void makeEmpty();
    void fill(double value);  // every sample of every channel
    bool guardsIntact() const;

private:
    void allocate();

    uint32_t channels_;
    uint32_t frames_;
    bool double_;
    std::vector<std::vector<float>> store32_;
    std::vector<std::vector<double>> store64_;
    std::vector<float*> ptr32_;
    std::vector<double*> ptr64_;
    clap_audio_buffer_t buf_{};
};

}  // namespace oeqhost
