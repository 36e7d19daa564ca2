/*
 * Keeps two live Spectrum analyses, one before the equalizer and one after it, and turns their
 * 1/6-octave band levels into the POINTS values the graph draws. make() builds both at a rate,
 * feed() and drain() push samples, and hold() swaps in finished spectra. Each of these ends in
 * update(), which recomputes the shown levels and bumps the serial only when one moved.
 */
#include "gui/analyser.h"

#include <algorithm>
#include <cmath>

#include "core/ring.h"
#include "dsp/spectrum.h"

namespace oeqgui {

namespace {

// Ring reads per drain are taken in pieces of this many samples.
constexpr size_t DRAIN_CHUNK = 4096;

// Rounding to 0.1 dB keeps tiny changes from counting as a change. NaN and anything below the
// floor become FLOOR_DB: −37.26 shows as −37.3, and the spectrum's −200 shows as −91.
float shown(double db) {
    const double q = std::round(db * 10.0) / 10.0;
    return static_cast<float>(std::isnan(q) ? Analyser::FLOOR_DB : std::max<double>(q, Analyser::FLOOR_DB));
}

}  // namespace

Analyser::Analyser() : shownIn_(POINTS, FLOOR_DB), shownOut_(POINTS, FLOOR_DB) {}

Analyser::~Analyser() = default;

double Analyser::pointHz(int i) { return 20.0 * std::pow(1000.0, static_cast<double>(i) / (POINTS - 1)); }

void Analyser::make(double rate) {
    in_ = std::make_unique<oeq::Spectrum>(rate, oeq::Spectrum::Mode::Live);
    out_ = std::make_unique<oeq::Spectrum>(rate, oeq::Spectrum::Mode::Live);
    rate_ = in_->rate();
    held_ = false;
    // The scratch buffers are sized once and kept across rate changes.
    if (scratchIn_.empty()) {
        scratchIn_.resize(DRAIN_CHUNK);
        scratchOut_.resize(DRAIN_CHUNK);
    }
    update();
}

void Analyser::setRate(double rate) {
    if (!(rate > 0) || !std::isfinite(rate)) rate = 48000.0;
    // An unchanged rate keeps both analyses and the peaks they hold.
    if (in_ && rate == rate_) return;
    make(rate);
}

void Analyser::feed(const float* in, const float* out, size_t n) {
    if (!in_) make(48000.0);
    // While held, live samples are dropped so the held spectra stay as given.
    if (held_ || n == 0) return;
    // Both run on the same count, so they analyse a frame at the same time.
    const bool a = in_->push(in, n);
    const bool b = out_->push(out, n);
    if (a || b) update();
}

void Analyser::drain(oeq::SampleRing& ring, const std::function<void(const float*, const float*, size_t)>& tap) {
    if (!in_) make(48000.0);
    // At most 64 reads of 4096 samples, 262144 per call; a read shorter than a chunk means the
    // ring was emptied.
    for (int guard = 0; guard < 64; ++guard) {
        const size_t n = ring.read(scratchIn_.data(), scratchOut_.data(), DRAIN_CHUNK);
        if (n == 0) break;
        feed(scratchIn_.data(), scratchOut_.data(), n);
        if (tap) tap(scratchIn_.data(), scratchOut_.data(), n);
        if (n < DRAIN_CHUNK) break;
    }
}

void Analyser::hold(oeq::Spectrum&& in, oeq::Spectrum&& out) {
    in_ = std::make_unique<oeq::Spectrum>(std::move(in));
    out_ = std::make_unique<oeq::Spectrum>(std::move(out));
    rate_ = in_->rate();
    held_ = true;
    update();
}

void Analyser::reset() {
    // Held spectra are discarded rather than cleared. The next feed() or drain() then makes fresh
    // live analyses at 48 kHz, or setRate() makes them at its rate.
    if (held_) {
        in_.reset();
        out_.reset();
        held_ = false;
    }
    if (in_) in_->reset();
    if (out_) out_->reset();
    update();
}

void Analyser::update() {
    bool changed = false, visible = false;
    for (int i = 0; i < POINTS; ++i) {
        const double f = pointHz(i);
        const double tilt = oeq::Spectrum::tiltDb(f);
        const float a = in_ ? shown(in_->bandDb(f) + tilt) : FLOOR_DB;
        const float b = out_ ? shown(out_->bandDb(f) + tilt) : FLOOR_DB;
        changed = changed || a != shownIn_[i] || b != shownOut_[i];
        visible = visible || a > FLOOR_DB || b > FLOOR_DB;
        shownIn_[i] = a;
        shownOut_[i] = b;
    }
    visible_ = visible;
    if (changed) ++serial_;
}

}  // namespace oeqgui
