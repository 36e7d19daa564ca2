// How much the setting changes loudness, as COMPARE needs it: the short-term loudness
// (ITU-R BS.1770 / EBU R128, the last 3 s) of the plug-in's input and of its output, each
// measured by Debian's libebur128 on the audio thread, and the difference published for the
// editor's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

namespace oeq {

// One short-term meter of a channel pair. Made at activation, where the library allocates
// everything it will use; fed on the audio thread, where in the short-term mode alone it
// allocates nothing, takes no lock and makes no system call.
class LoudnessMeter {
public:
    LoudnessMeter();
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // Main thread: a fresh meter for `rate`. False when the library cannot measure at that
    // rate (or had no memory): the meter then reads nothing, and says so.
    bool prepare(double rate);
    // Audio thread: n frames of the pair; a mono signal passes its one channel as both.
    void add(const float* l, const float* r, uint32_t n);
    // Audio thread: the loudness of the last 3 s in LUFS; -inf over digital silence, NaN
    // without a meter.
    double shortTerm() const;

private:
    struct Library;
    std::unique_ptr<Library> lib_;
    // The library takes interleaved frames; the pair is interleaved through this in pieces.
    static constexpr uint32_t PIECE = 256;
    float interleaved_[2 * PIECE];
};

// The input's and the output's meters and the figure they make: the output's short-term
// loudness against the input's, in LU.
class LoudnessChange {
public:
    // Main thread: both meters for `rate`; the figure is unknown until 3 s have been measured.
    void prepare(double rate);
    // Audio thread, once per chunk, in this order: the chunk's input before the channels
    // shape it, then its output. The output's call publishes a new figure every 100 ms.
    void addInput(const float* l, const float* r, uint32_t n);
    void addOutput(const float* l, const float* r, uint32_t n);
    // Audio thread: the measurement starts over (silence, the meters switched off, a host's
    // reset); the figure is unknown until the window holds 3 s of new signal.
    void restart();
    // Any thread: the latest figure; NaN while the meters cannot tell.
    double value() const { return figure_.load(std::memory_order_relaxed); }

private:
    void publish();

    LoudnessMeter in_, out_;
    uint64_t window_ = 0;  // frames of the short-term window
    uint64_t period_ = 1;  // frames between two figures
    uint64_t fresh_ = 0;   // frames measured since the last restart, up to the window
    uint64_t since_ = 0;   // frames since the last figure
    std::atomic<double> figure_{std::numeric_limits<double>::quiet_NaN()};
};

}  // namespace oeq
