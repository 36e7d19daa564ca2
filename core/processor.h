// The format-independent plug-in core: the parameter store shared with the editor,
// and the processing loop from the store's values and a block of samples to the
// output. The CLAP and LV2 boundaries only translate their host's calls into these.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/ring.h"
#include "dsp/channel.h"
#include "dsp/setting.h"
#include "plugin/params.h"

namespace oeq {

// The first input and output of one call: each has its channels in single or double
// precision. An input without usable data counts as silence; an output channel without
// data is skipped.
struct BlockIo {
    uint32_t inChannels = 0;
    const float* const* in32 = nullptr;
    const double* const* in64 = nullptr;
    uint32_t outChannels = 0;
    float* const* out32 = nullptr;
    double* const* out64 = nullptr;
};

// Silence into every output channel, in single precision when the output has it, else
// in double; channels without data are skipped.
void writeSilence(float* const* out32, double* const* out64, uint32_t channels, uint32_t n);

// Work buffers hold the largest block plus this margin.
constexpr size_t WORK_MARGIN = 16;
// The analyser rings hold this many samples: over 200 ms at 192 kHz.
constexpr size_t FEED_CAPACITY = size_t(1) << 16;
// Largest block the work buffers are sized for at activation (16 MB each).
constexpr size_t MAX_PREALLOCATED_FRAMES = size_t(1) << 22;

struct Processor {
    double sampleRate = 48000.0;
    Channel channels[2];
    std::atomic<double> values[PARAM_COUNT];
    std::atomic<bool> changed{true};
    std::atomic<bool> needsReset{true};
    std::atomic<bool> active{false};
    std::atomic<double> cpuShare{0.0};
    std::vector<float> bufL, bufR;
    double gainTarget = 1.0;
    double gainNow = -1.0;  // negative: the next block starts at the target, no glide
    int64_t silentSamples = 0;
    std::atomic<bool> idle{false};
    Setting setting;

    // The analyser's feed: while `feedAnalyser` is set, every processed block leaves its
    // input (after the copy) and its output (after the level) in this ring, as the mean of
    // the pair in stereo. Made at activation and kept for the instance's life, so the audio
    // thread never meets a ring that is going away. `feedInput` keeps the block's input
    // while the channels overwrite the work buffers; it is as long as they are.
    std::atomic<bool> feedAnalyser{false};
    std::unique_ptr<SampleRing> feed;
    std::vector<float> feedInput;

    // Every parameter at its default.
    Processor();

    // The equalizer setting from the store, each parameter read once.
    Setting target() const;
    // The processing half of activation: rate, channels and work buffers. Main thread.
    void activateProcessing(double rate, uint32_t maxFrames);
    // One block of n frames, from the parameter refresh to the silence detection. The
    // caller has applied the block's parameter events and checked that it is active.
    void processBlock(const BlockIo& io, uint32_t n);
    // The linear output gain the output level parameter asks for.
    double outputGain() const;
    // Host samples of delay: the oversampler's, 63 below 80 kHz, else 0.
    uint32_t latency() const { return static_cast<uint32_t>(channels[0].latency()); }
};

}  // namespace oeq
