// The format-independent plug-in core: the parameter store shared with the editor,
// and the processing loop from the store's values and a block of samples to the
// output. The CLAP and LV2 boundaries only translate their host's calls into these.
#pragma once

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/ab.h"
#include "core/editions.h"
#include "core/linear_phase.h"
#include "core/listen.h"
#include "core/loudness.h"
#include "core/params.h"
#include "core/phase.h"
#include "core/ring.h"
#include "dsp/channel.h"
#include "dsp/setting.h"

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

// Work buffers hold one chunk plus this margin.
constexpr size_t WORK_MARGIN = 16;
// The shortest chunk the work buffers are sized for, whatever a host announces: a host
// that passes longer blocks than it said is still worked in chunks of a useful length.
constexpr size_t MIN_CHUNK_FRAMES = 4096;
// The analyser rings hold this many samples: over 200 ms at 192 kHz.
constexpr size_t FEED_CAPACITY = size_t(1) << 16;
// The longest chunk the work buffers are sized for at activation (16 MB each): some hosts
// announce an absurd maximum (up to 2^31 frames).
constexpr size_t MAX_PREALLOCATED_FRAMES = size_t(1) << 22;

struct Processor {
    // What the instance is: its parameters and how its two channels meet its control sets.
    const Edition& edition;
    double sampleRate = 48000.0;
    Channel channels[2];
    std::atomic<double> values[MAX_PARAMS];
    std::atomic<bool> changed{true};
    // A/B: `values` is the setting heard; this is the other one, which the editor writes and
    // the state saves beside it.
    KeptStore kept;
    std::atomic<bool> needsReset{true};
    std::atomic<bool> active{false};
    std::atomic<double> cpuShare{0.0};
    std::vector<float> bufL, bufR;
    double gainTarget = 1.0;
    double gainNow = -1.0;  // negative: the next block starts at the target, no glide
    int64_t silentSamples = 0;
    std::atomic<bool> idle{false};
    Setting setting;        // the first (or only) control set's
    Setting secondSetting;  // an edition's second control set's
    ListenFade listen;      // editions with two control sets

    // The analyser's feed: while `feedAnalyser` is set, every processed block leaves pairs in
    // this ring. An edition with one control set leaves its input (after the copy) and its
    // output (after the level), as the mean of the pair in stereo; one with two leaves its
    // output's two halves, mid and side or left and right (or its input's, see below). Made
    // at activation and kept for the instance's life, so the audio thread never meets a ring
    // that is going away.
    // `feedInput` keeps the block's input while the channels overwrite the work buffers (or
    // the output's mid); it is as long as they are.
    std::atomic<bool> feedAnalyser{false};
    std::unique_ptr<SampleRing> feed;
    std::vector<float> feedInput;
    std::vector<float> feedSide;  // the second half of a two-set edition's feed

    // The editor's MATCH learns the signal the plug-in is given, not what it makes of it: while
    // `feedInputHalves` is set, an edition with two control sets leaves its input's halves in
    // the ring instead of its output's (the input's mid and side, or its left and right); one
    // set's feed has the input already. The audio thread reads the flag once per block, so the
    // editor cannot tell by itself from which pair on the ring holds what it asked for: it
    // asks with askFeed() and, once feedServes() says a block took the request, drops what the
    // ring held with clear(); every pair after that is of the kind asked for.
    std::atomic<bool> feedInputHalves{false};
    std::atomic<uint32_t> feedAsked{0};
    std::atomic<uint32_t> feedServed{0};
    // Main thread: sets the flag and returns the request's number.
    uint32_t askFeed(bool inputHalves) {
        feedInputHalves.store(inputHalves, std::memory_order_relaxed);
        return feedAsked.fetch_add(1, std::memory_order_release) + 1;
    }
    // Main thread: whether a block has started with request `asked` or a later one in hand.
    bool feedServes(uint32_t asked) const {
        return static_cast<int32_t>(feedServed.load(std::memory_order_acquire) - asked) >= 0;
    }

    // COMPARE, set by the editor while it is open: the block plays the input instead of the
    // output, delayed and crossfaded as EQ out is, at the loudness of the equalized output.
    // `measureLoudness` runs the short-term loudness meters of input and output (the editor
    // sets it while it is open: they cost the audio thread nothing otherwise).
    std::atomic<bool> compare{false};
    std::atomic<bool> measureLoudness{false};
    // How much the setting changes loudness: the output's short-term loudness against the
    // input's, in LU; NaN while the meters cannot tell (off, silence, not yet 3 s of signal).
    // While COMPARE plays, the figure it plays at.
    double loudnessChange() const { return loudness.value(); }
    LoudnessChange loudness;  // made at activation

    // The mode chosen, by the editor or a state. The audio path takes it at the next
    // activation (settlePhase), or at run time where a format can make the engine off the
    // audio thread (makeLinear, switchPath).
    std::atomic<Phase> phase{Phase::Analog};
    // Offline rendering (a host's export, the command line): the linear engine designs each
    // kernel on the processing thread before the audio it applies to, so that a render comes
    // out the same bit for bit run after run. Read at the start of every block.
    std::atomic<bool> offline{false};

    // Every parameter at its default.
    explicit Processor(const Edition& e = STEREO_EDITION);

    // The equalizer setting of a control set from the store, each parameter read once.
    Setting target(int set = 0) const;
    // The processing half of activation: rate, channels and work buffers for blocks of up
    // to maxFrames (and never fewer than MIN_CHUNK_FRAMES), and the path of the chosen mode
    // (settlePhase). Main thread.
    void activateProcessing(double rate, uint32_t maxFrames);
    // One block of n frames of any length, from the parameter refresh to the silence
    // detection. A block longer than the work buffers is worked in chunks that fit them,
    // and is still one block: the setting is refreshed once at its start, and idling is
    // decided on the whole of it. Nothing grows. The caller has applied the block's
    // parameter events and checked that it is active.
    void process(const BlockIo& io, uint32_t n);
    // The linear output gain the output level parameter asks for.
    double outputGain() const;
    // Host samples of delay of the path that plays: the oversampler's (63 below 80 kHz, else
    // 0) or the linear engine's.
    uint32_t latency() const {
        return static_cast<uint32_t>(linear_ ? linear_->latency() : channels[0].latency());
    }
    // The mode the audio path plays, and its engine in the linear mode (null in the analog
    // one). Audio thread, or while nothing processes.
    Phase playing() const { return linear_ ? Phase::Linear : Phase::Analog; }
    const LinearPhase* linearEngine() const { return linear_.get(); }
    // Main thread, while nothing processes (activation; an LV2 host's activate and restore):
    // the path of `phase` from the next block on, its engine made now for the store's setting
    // or dropped, and a change under way completed at once.
    void settlePhase();
    // Any thread but the audio thread, once activated: an engine at the activation's rate
    // whose first kernels are the store's setting. Allocates, designs and starts the engine's
    // worker, so a format calls it where that is allowed (a host's worker thread).
    std::unique_ptr<LinearPhase> makeLinear() const;
    // Audio thread: a change of path at run time. The path that plays fades out over
    // PATH_FADE_SECONDS; then `engine` (the linear mode), or the channels when it is null,
    // starts from rest with its input faded in over as long. Takes the engine and returns
    // true, unless a change is under way (switching()). A host's reset, or idling, completes
    // the change at once.
    bool switchPath(std::unique_ptr<LinearPhase>& engine);
    // Audio thread: a change is under way, or its old engine waits to be taken.
    bool switching() const { return changing_ || retired_; }
    // Audio thread: the engine a finished change put aside, for the caller to free off the
    // audio thread; null when there is none.
    std::unique_ptr<LinearPhase> takeRetired() { return std::move(retired_); }
    static constexpr double PATH_FADE_SECONDS = 0.01;
    // Frames one chunk holds; 0 before the first activation.
    uint32_t chunkFrames() const { return bufL.size() > WORK_MARGIN ? static_cast<uint32_t>(bufL.size() - WORK_MARGIN) : 0; }

private:
    // What the audio thread last saw of `compare` and `measureLoudness`, and the figure
    // COMPARE plays at.
    bool comparing_ = false;
    bool measuring_ = false;
    double compareChange_ = std::nan("");
    // The linear engine that plays; null while the channels play (the analog mode).
    std::unique_ptr<LinearPhase> linear_;
    // A change of path at run time: the engine (or null: the channels) that takes over once
    // the old path has faded out, the samples of that fade and of the new path's fade-in still
    // to go, and the old engine once it is put aside.
    bool changing_ = false;
    std::unique_ptr<LinearPhase> next_;
    int32_t fadeOutLeft_ = 0;
    int32_t fadeInLeft_ = 0;
    int32_t pathFade_ = 480;
    std::unique_ptr<LinearPhase> retired_;

    // COMPARE's and the meters' switches, once per block.
    void followCompare();
    // The gain the block glides to: the output level's, or COMPARE's.
    double playedGain() const;
    // Listen's position as played: COMPARE plays the whole signal.
    int listenPosition() const;
    // The channels, the output level and the copy out over frames [offset, offset + n) of
    // the block; adds the chunk's peaks and filtering time.
    void processChunk(const BlockIo& io, uint32_t offset, uint32_t n, bool stereo, bool feeding, bool inputHalves,
                      float& inPeak, float& outPeak, double& seconds);
    // Silence out while idle; the analyser sees it too, so it falls to its floor.
    void idleBlock(const BlockIo& io, uint32_t n, bool feeding);
    // The setting (and Listen's matrix) from the store; a reset restarts the channels there.
    void refresh(bool reset);
    // The block's settings into the linear engine; `restart` clears its history as a reset does.
    void followTargets(bool restart);
    // The new path in place of the old at a block's start, from rest; faded in unless `atOnce`.
    void finishSwitch(bool atOnce);
    // The run-time change's fades over a chunk of the two work buffers: the new path's input in,
    // the old path's output out (silence once it has faded).
    void fadeIn(float* l, float* r, uint32_t n);
    void fadeOut(float* l, float* r, uint32_t n);
    // The chunk's pairs into the analyser's ring; l and r hold the output, and with
    // `inputHalves` feedInput and feedSide hold the two-set input's halves.
    void feedChunk(uint32_t n, bool stereo, bool inputHalves);
};

}  // namespace oeq
