// The linear-phase mode's engine: one or two channels through symmetric FIR kernels whose
// magnitude is the analog shape of the setting, new kernels designed off the audio thread and
// crossfaded in, and the EQ in/out switch as a blend with the input delayed by the latency.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "core/triple_buffer.h"
#include "dsp/convolver.h"
#include "dsp/fir_design.h"
#include "dsp/setting.h"

namespace oeq {

// Threads. A worker the engine owns designs kernels; the audio thread never waits for it.
// The audio thread hands over the setting it applies through a triple buffer; the worker
// designs into a kernel slot that only it holds and posts the slot in a one-place mailbox
// (a newer kernel replaces an unread one, which goes back to the worker); the audio thread
// takes the mailbox only when no crossfade runs, so a kernel that arrives during a fade waits
// for it, and only the newest waits. Slots the audio thread is done with go back through an
// atomic mask. Every hand-over is one atomic exchange on each side: no lock, no allocation, no
// system call on the audio thread. The worker is not woken: it looks for work every
// millisecond while settings move and every 10 ms after half a second without work, so a
// first change waits at most 10 ms before its design starts, and an idle engine costs the
// machine a hundred short wake-ups a second.
//
// Offline (the command line, a host's export), the worker is left alone: every kernel is
// designed on the processing thread before the audio it applies to, at the same sample every
// run, so a render is the same bit for bit run after run.
class LinearPhase {
public:
    static constexpr int MAX_CHANNELS = 2;
    // Kernel slots per control set: the one playing, one fading in, the audio thread's spare,
    // the mailbox's and the one the worker designs into.
    static constexpr int SLOTS = 5;

    LinearPhase() = default;
    ~LinearPhase();
    LinearPhase(const LinearPhase&) = delete;
    LinearPhase& operator=(const LinearPhase&) = delete;

    // Main thread, while nothing processes. channels: 1 or 2. kernels: 1 (every channel through
    // the setting initial[0]) or 2 (channel c through its own, initial[c]; two channels only).
    // Allocates everything, designs the first kernels here so that the first block is already
    // equalized, and starts the worker. `tailBlock` forces a partition layout (see firPlan), for
    // tests and benchmarks.
    void prepare(double rate, int channels, int kernels, const Setting* initial, int tailBlock = 0);

    // Any thread; the audio thread reads it at the start of each block.
    void setOffline(bool offline) { offline_.store(offline, std::memory_order_relaxed); }
    bool offline() const { return offline_.load(std::memory_order_relaxed); }

    // Audio thread. The setting kernel k is to follow (its EQ in/out switch included).
    void setTarget(int k, const Setting& s);
    // Audio thread. n frames of every prepared channel, in place. Allocates nothing. Should a
    // channel's output come out not finite, it and the rest of the block become silence and its
    // history is cleared, so nothing stays poisoned.
    void process(float* const* channels, int n);
    // Audio thread (a host's reset): clears the history and plays the newest kernel at hand
    // (offline: the target's) at once, without a fade; the EQ in/out blend jumps to its switch.
    void reset();

    // Host samples of delay, on the equalized and the EQ-out signal alike: half the kernel.
    int latency() const { return plan_.latency; }
    const FirPlan& plan() const { return plan_; }
    int channels() const { return channels_; }
    int kernels() const { return kernels_; }
    // Crossfades started since prepare, and whether one runs (audio thread, or once processing
    // has stopped).
    uint64_t fades() const { return fades_; }
    bool fading() const {
        for (int k = 0; k < kernels_; ++k)
            if (streams_[k].fadeIn >= 0) return true;
        return false;
    }

private:
    struct Stream {
        FirKernel kernel[SLOTS];
        Setting made[SLOTS];  // what each slot was designed from, written by its holder
        // Audio thread.
        int play = 0;     // the slot playing
        int fadeIn = -1;  // the slot fading in, or −1
        int spare = 1;    // a free slot for the audio thread's own designs, or −1
        int convPlay = 0; // the convolvers' output slot that `play` runs in
        int fadePos = 0;
        Setting want;
        Setting published;  // the newest setting asked of the worker or designed here
        double mix = 1.0;  // EQ in/out: 0 out, 1 in
        float ramp[FIR_CHUNK] = {};
        // Between the threads.
        TripleBuffer<Setting> request;
        std::atomic<int> mailbox{-1};
        std::atomic<uint32_t> released{0};
        // Worker.
        uint32_t free = 0;
        Setting pending;
        bool hasPending = false;
    };

    Stream& streamOf(int channel) { return streams_[kernels_ == 2 ? channel : 0]; }
    void startWorker();
    void stopWorker();
    void work();
    bool workOnce();
    // Audio thread: slot handling.
    void release(Stream& st, int slot);
    void beginFade(int k, int slot);
    void endFade(Stream& st);
    // Offline: the target's kernel into the spare slot, or −1 when the target is what plays.
    int designOwn(Stream& st);
    // The EQ in/out blend over the next m samples: 0 or 1 when it rests, else per sample in ramp.
    int blendFor(Stream& st, int m);

    FirPlan plan_;
    int channels_ = 0;
    int kernels_ = 0;
    Stream streams_[MAX_CHANNELS];
    Convolver conv_[MAX_CHANNELS];
    FirDesigner ownDesigner_;     // the audio (or offline processing) thread's
    FirDesigner workerDesigner_;  // the worker's
    float wet_[MAX_CHANNELS][Convolver::SLOTS][FIR_CHUNK] = {};
    float zeros_[FIR_CHUNK] = {};
    double blendStep_ = 0.0;
    uint64_t fades_ = 0;
    std::atomic<bool> offline_{false};
    bool workerless_ = false;  // the worker could not be started: designs run in place
    bool ownBefore_ = false;   // audio thread: the last block designed its own kernels
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

}  // namespace oeq
