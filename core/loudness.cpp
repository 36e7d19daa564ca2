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
constexpr double WINDOW_SECONDS = 3.0;
// EBU Tech 3341 asks a short-term meter for at least ten readings a second. Each reading
// sums the whole 3 s window of both meters, so a reading per block would cost far more
// than the filtering.
constexpr double PERIOD_SECONDS = 0.1;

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
    if (!(rate >= 1.0 && rate <= 1e7)) return false;
    ebur128_state* s = nullptr;
    {
        std::lock_guard<std::mutex> lock(initLock());
        // The short-term mode alone: the integrated and range modes keep a list of blocks
        // that grows, with an allocation per block, on the audio thread.
        s = ebur128_init(2, static_cast<unsigned long>(std::lround(rate)), EBUR128_MODE_S);
    }
    if (!s) return false;
    lib_ = std::make_unique<Library>(s);
    return true;
}

void LoudnessMeter::add(const float* l, const float* r, uint32_t n) {
    if (!lib_) return;
    for (uint32_t done = 0; done < n;) {
        const uint32_t k = std::min(PIECE, n - done);
        for (uint32_t i = 0; i < k; ++i) {
            interleaved_[2 * i] = l[done + i];
            interleaved_[2 * i + 1] = r[done + i];
        }
        ebur128_add_frames_float(lib_->state, interleaved_, k);
        done += k;
    }
}

double LoudnessMeter::shortTerm() const {
    double lufs = UNKNOWN;
    if (!lib_ || ebur128_loudness_shortterm(lib_->state, &lufs) != EBUR128_SUCCESS) return UNKNOWN;
    return lufs;
}

void LoudnessChange::prepare(double rate) {
    const bool usable = in_.prepare(rate) && out_.prepare(rate);
    window_ = static_cast<uint64_t>(std::ceil(WINDOW_SECONDS * rate));
    period_ = std::max<uint64_t>(1, static_cast<uint64_t>(std::lround(PERIOD_SECONDS * rate)));
    // Without both meters the figure stays unknown for good.
    if (!usable) window_ = std::numeric_limits<uint64_t>::max();
    fresh_ = since_ = 0;
    figure_.store(UNKNOWN, std::memory_order_relaxed);
}

void LoudnessChange::addInput(const float* l, const float* r, uint32_t n) { in_.add(l, r, n); }

void LoudnessChange::addOutput(const float* l, const float* r, uint32_t n) {
    out_.add(l, r, n);
    fresh_ = std::min(fresh_ + n, window_);
    since_ += n;
    if (since_ < period_) return;
    since_ = 0;
    publish();
}

void LoudnessChange::publish() {
    // The meters' window is 3 s long: until that much has been measured since the last
    // restart, part of what it holds is older signal (or the zeros it started with).
    if (fresh_ < window_) return;
    const double in = in_.shortTerm(), out = out_.shortTerm();
    const bool programme = in >= GATE_LUFS && out >= GATE_LUFS && std::isfinite(in) && std::isfinite(out);
    figure_.store(programme ? out - in : UNKNOWN, std::memory_order_relaxed);
}

void LoudnessChange::restart() {
    fresh_ = since_ = 0;
    figure_.store(UNKNOWN, std::memory_order_relaxed);
}

}  // namespace oeq
