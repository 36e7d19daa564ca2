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
//
// The library's own short-term reading sums the whole 3 s window of both channels, over a
// megabyte, in one call: half a millisecond here, which would land in one audio block. The
// meter reads the library's loudness of each 100 ms as it ends instead, a hundredth of that,
// and the short-term loudness is the power mean of the thirty that tile the last 3 s: the
// same sum, in pieces.
class LoudnessMeter {
public:
    static constexpr int TILES = 30;

    LoudnessMeter();
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // Main thread: a fresh meter for `rate`. False when the library cannot measure at that
    // rate (or had no memory): the meter then reads nothing, and says so.
    bool prepare(double rate);
    // Audio thread: n frames of the pair; a mono signal passes its one channel as both.
    // Returns whether a 100 ms tile ended in them.
    bool add(const float* l, const float* r, uint32_t n);
    // Audio thread: the loudness in LUFS of the last 3 s of tiles; -inf over digital
    // silence; NaN without a meter or before thirty tiles since the last restart.
    double shortTerm() const;
    // Audio thread: nothing from before this counts; the next tile starts here.
    void restart() { tiles_ = 0, inTile_ = 0; }

private:
    void endTile();

    struct Library;
    std::unique_ptr<Library> lib_;
    uint32_t tileFrames_ = 0;  // what the library reads as 100 ms
    uint32_t inTile_ = 0;      // frames of the tile under way
    int tiles_ = 0;            // tiles since the last restart, up to TILES
    int next_ = 0;             // where the next tile's power goes
    double power_[TILES] = {};  // each tile's 10^(LUFS / 10)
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
    // shape it, then its output. A new figure is published as each 100 ms ends.
    void addInput(const float* l, const float* r, uint32_t n) { in_.add(l, r, n); }
    void addOutput(const float* l, const float* r, uint32_t n);
    // Audio thread: the measurement starts over (silence, the meters switched off, a host's
    // reset); the figure is unknown until 3 s of new signal have been measured.
    void restart();
    // Any thread: the latest figure; NaN while the meters cannot tell.
    double value() const { return figure_.load(std::memory_order_relaxed); }

private:
    LoudnessMeter in_, out_;
    std::atomic<double> figure_{std::numeric_limits<double>::quiet_NaN()};
};

}  // namespace oeq
