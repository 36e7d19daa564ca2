#include "core/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace oeq {

namespace {

// BS.1770's absolute gate: a block quieter than this is not programme. Below it on either
// side the difference would be a ratio of noise floors, so the figure is unknown instead.
constexpr double GATE_LUFS = -70.0;
// A tenth of the short-term window, and as often as EBU Tech 3341 asks a short-term meter
// for a reading.
constexpr unsigned long TILE_MS = 100;

constexpr double UNKNOWN = std::numeric_limits<double>::quiet_NaN();

// ebur128_init fills the library's static tables each time it is called; two instances
// activated on two threads at once would write them together.
std::mutex& initLock() {
    static std::mutex m;
    return m;
}

}  // namespace

struct LoudnessMeter::Library {
    explicit Library(ebur128_state* s) : state(s) {}
    ~Library() { ebur128_destroy(&state); }
    ebur128_state* state;
};

LoudnessMeter::LoudnessMeter() = default;
LoudnessMeter::~LoudnessMeter() = default;

bool LoudnessMeter::prepare(double rate) {
    lib_.reset();
    tiles_ = next_ = 0;
    inTile_ = 0;
    if (!(rate >= 1.0 && rate <= 1e7)) return false;
    const unsigned long hz = static_cast<unsigned long>(std::lround(rate));
    ebur128_state* s = nullptr;
    {
        std::lock_guard<std::mutex> lock(initLock());
        // The short-term mode alone: the integrated and range modes keep a list of blocks
        // that grows, with an allocation per block, on the audio thread.
        s = ebur128_init(2, hz, EBUR128_MODE_S);
    }
    if (!s) return false;
    lib_ = std::make_unique<Library>(s);
    // ebur128_loudness_window's own reckoning of a window's frames.
    tileFrames_ = static_cast<uint32_t>(hz * TILE_MS / 1000);
    return tileFrames_ > 0;
}

bool LoudnessMeter::add(const float* l, const float* r, uint32_t n) {
    if (!lib_ || tileFrames_ == 0) return false;
    bool ended = false;
    for (uint32_t done = 0; done < n;) {
        // Pieces end where a tile does, so that each reading covers exactly its tile.
        const uint32_t k = std::min({PIECE, n - done, tileFrames_ - inTile_});
        for (uint32_t i = 0; i < k; ++i) {
            interleaved_[2 * i] = l[done + i];
            interleaved_[2 * i + 1] = r[done + i];
        }
        ebur128_add_frames_float(lib_->state, interleaved_, k);
        done += k;
        inTile_ += k;
        if (inTile_ == tileFrames_) {
            endTile();
            ended = true;
        }
    }
    return ended;
}

void LoudnessMeter::endTile() {
    inTile_ = 0;
    double lufs = -HUGE_VAL;
    ebur128_loudness_window(lib_->state, TILE_MS, &lufs);
    // The library's loudness is 10·log10 of the weighted mean square less a constant, so the
    // power mean of loudnesses is the loudness of the mean square.
    power_[next_] = std::isfinite(lufs) ? std::pow(10.0, lufs / 10.0) : 0.0;
    next_ = (next_ + 1) % TILES;
    tiles_ = std::min(tiles_ + 1, TILES);
}

double LoudnessMeter::shortTerm() const {
    if (!lib_ || tiles_ < TILES) return UNKNOWN;
    double sum = 0.0;
    for (double p : power_) sum += p;
    return sum > 0.0 ? 10.0 * std::log10(sum / TILES) : -HUGE_VAL;
}

void LoudnessChange::prepare(double rate) {
    in_.prepare(rate);
    out_.prepare(rate);
    figure_.store(UNKNOWN, std::memory_order_relaxed);
}

void LoudnessChange::addOutput(const float* l, const float* r, uint32_t n) {
    // Both meters are fed the same frames, so their tiles end together.
    if (!out_.add(l, r, n)) return;
    const double in = in_.shortTerm(), out = out_.shortTerm();
    // Comparisons with NaN are false: unknown until both have thirty tiles.
    const bool programme = in >= GATE_LUFS && out >= GATE_LUFS && std::isfinite(in) && std::isfinite(out);
    figure_.store(programme ? out - in : UNKNOWN, std::memory_order_relaxed);
}

void LoudnessChange::restart() {
    in_.restart();
    out_.restart();
    figure_.store(UNKNOWN, std::memory_order_relaxed);
}

}  // namespace oeq
