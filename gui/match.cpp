/*
 * Learns the averaged spectrum of the plug-in's input for two steps, reference and mix, while one
 * step is lit, then fits on a worker thread. press() starts or ends a step or launches the fit,
 * take() feeds samples to the lit step, and takeResult() must be polled to join the worker and
 * hand over its result. serial_ rises whenever anything shown changes, and session_ rises with
 * each start, so a fit can tell whether learning restarted under it.
 */
#include "gui/match.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/numtext.h"
#include "dsp/spectrum.h"
#include "gui/analyser.h"

namespace oeqgui {

namespace {

// The plug-in's own silence threshold: a stretch whose every sample stays below it is the
// transport standing still, not quiet music.
constexpr float SILENCE = 1e-6f;
// Silence is judged over stretches of this many samples, short enough to leave out the
// zeros before the music starts and long enough never to split a quiet passage into holes.
constexpr size_t STRETCH = 256;

const char* const STEP_LABEL[2] = {"LEARN REF", "LEARN MIX"};
const char* const SIGNAL_NAME[2] = {"reference", "mix"};

// An empty stretch peaks at 0, so it counts as silent.
float peakOf(const float* x, size_t n) {
    float p = 0.0f;
    for (size_t i = 0; i < n; ++i) p = std::max(p, std::fabs(x[i]));  // NaN is passed over
    return p;
}

}  // namespace

// silent_ is a curve of POINTS values, each at FLOOR_DB; it is the starting curve of every half
// and the answer for halves that were not learned.
Match::Match() : silent_(Analyser::POINTS, Analyser::FLOOR_DB) {}

// cancel_ is set before the join because the running fit holds a pointer to it and can stop early
// instead of making the destructor wait.
Match::~Match() {
    cancel_.store(true);
    join();
}

void Match::join() {
    if (worker_.joinable()) worker_.join();
}

// Only the first half's frame count decides; a second half is never checked.
bool Match::heard(int step) const {
    return step >= 0 && step < 2 && learned_[step].half[0] && learned_[step].half[0]->frames() > 0;
}

bool Match::canApply() const { return heard(LEARN_REFERENCE) && heard(LEARN_MIX) && lit_ < 0 && !fitting(); }

// Learning anew discards whatever this step held before, and clearing applied_ brings back the
// APPLY prompt.
void Match::start(int step, int halves) {
    Learned& l = learned_[step];
    l = Learned{};
    l.halves = halves;
    for (int h = 0; h < halves; ++h) {
        l.half[h] = std::make_unique<oeq::Spectrum>(rate_, oeq::Spectrum::Mode::Average);
        l.shown[h] = silent_;
        l.level[h] = -200.0;
    }
    lit_ = step;
    ++session_;
    applied_ = false;
}

// A step that heard nothing is wiped and leaves a NOTHING_HEARD note; one that heard something
// keeps its spectra.
void Match::stop() {
    if (lit_ < 0) return;
    if (!heard(lit_)) {
        note_ = Note::NOTHING_HEARD;
        noteStep_ = lit_;
        noteTicks_ = NOTE_TICKS;
        learned_[lit_] = Learned{};
    }
    lit_ = -1;
}

// Any valid press ends the introduction. Pressing the lit step ends it; pressing the other ends
// the lit one first, then starts learning with the edition's number of halves.
bool Match::press(int step, const oeq::Edition& edition, const double* values) {
    if (step < 0 || step >= STEPS) return false;
    if (introTicks_ > 0) {
        introTicks_ = 0;
        ++serial_;
    }
    if (step == APPLY) {
        if (!canApply()) return false;
        oeq::MatchRequest request;
        request.edition = &edition;
        request.amount = 1.0;
        request.cancel = &cancel_;
        std::copy(values, values + edition.paramCount, request.values);
        for (int h = 0; h < edition.sets; ++h) {
            // A half the learn steps never had (an edition changed under them) is silence.
            const int from = std::min(h, learned_[LEARN_MIX].halves - 1);
            // With two sets and a step learned with one half, h = 1 gives min(1, 0) = 0.
            const int to = std::min(h, learned_[LEARN_REFERENCE].halves - 1);
            request.mix[h] = oeq::bandLevels(*learned_[LEARN_MIX].half[from]);
            request.reference[h] = oeq::bandLevels(*learned_[LEARN_REFERENCE].half[to]);
        }
        note_ = Note::NONE;
        done_.store(false);
        failed_ = false;
        fitSession_ = session_;
        // A second or two for two control sets: off the editor's thread, which keeps painting
        // and answering the host meanwhile.
        worker_ = std::thread([this, request] {
            const auto t0 = std::chrono::steady_clock::now();
            try {
                result_ = oeq::matchTone(request);
            } catch (...) {
                failed_ = true;
            }
            workerSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            // The release store pairs with the acquire load in takeResult, making result_, failed_
            // and workerSeconds_ visible there.
            done_.store(true, std::memory_order_release);
        });
        ++serial_;
        return true;
    }
    note_ = Note::NONE;
    if (lit_ == step) {
        stop();
    } else {
        stop();
        start(step, edition.sets);
    }
    ++serial_;
    return true;
}

void Match::setRate(double rate) {
    // Zero, negative, NaN and infinite rates all become 48000.
    if (!(rate > 0) || !std::isfinite(rate)) rate = 48000.0;
    if (rate == rate_) return;
    rate_ = rate;
    // Bands of one analysis cut at two rates would not add up: the lit step starts again.
    if (lit_ >= 0) {
        start(lit_, learned_[lit_].halves);
        ++serial_;
    }
}

// Input is judged in 256-sample stretches: 1000 samples give 256, 256, 256 and 232. A stretch is
// skipped only when both halves stay below SILENCE; the curves are refreshed only when the first
// half's push reports new analysis.
void Match::take(const float* first, const float* second, size_t n) {
    if (lit_ < 0 || !first) return;
    Learned& l = learned_[lit_];
    const bool two = l.halves == 2 && second;
    bool analysed = false;
    for (size_t at = 0; at < n; at += STRETCH) {
        const size_t k = std::min(STRETCH, n - at);
        if (std::max(peakOf(first + at, k), two ? peakOf(second + at, k) : 0.0f) < SILENCE) continue;
        analysed |= l.half[0]->push(first + at, k);
        if (two) l.half[1]->push(second + at, k);
        // Seconds count only the stretches that were not silent.
        l.seconds += k / rate_;
    }
    if (analysed) update(l);
}

// Each shown point is the band level plus the tilt, rounded to 0.1 dB and held at FLOOR_DB or
// above. The level sums the power of the sixth-octave bands from 20 Hz to 20 kHz, with -200 when
// that sum is zero.
void Match::update(Learned& l) {
    const std::vector<double> centres = oeq::Spectrum::sixthOctaveCentres(20.0, 20000.0);
    for (int h = 0; h < l.halves; ++h) {
        const oeq::Spectrum& s = *l.half[h];
        for (int i = 0; i < Analyser::POINTS; ++i) {
            const double f = Analyser::pointHz(i);
            const double db = std::round((s.bandDb(f) + oeq::Spectrum::tiltDb(f)) * 10.0) / 10.0;
            l.shown[h][i] = static_cast<float>(std::max<double>(db, Analyser::FLOOR_DB));
        }
        double power = 0.0;
        for (double c : centres) power += std::pow(10.0, s.bandDb(c) / 10.0);
        l.level[h] = power > 0.0 ? 10.0 * std::log10(power) : -200.0;
    }
    ++serial_;
}

// Returns false while the fit runs or when it fails, leaving result untouched either way; the note
// then lasts NOTE_TICKS.
bool Match::takeResult(oeq::MatchResult& result) {
    if (!worker_.joinable() || !done_.load(std::memory_order_acquire)) return false;
    worker_.join();
    fitSeconds_ = workerSeconds_;
    ++serial_;
    noteTicks_ = NOTE_TICKS;
    if (failed_) {
        note_ = Note::FAILED;
        return false;
    }
    note_ = Note::APPLIED;
    // A step learning anew meanwhile has something the fit has not seen.
    applied_ = session_ == fitSession_;
    result = result_;
    return true;
}

// Each countdown bumps serial_ when it expires, so the redraw key changes as the text disappears.
void Match::tick() {
    if (introTicks_ > 0 && --introTicks_ == 0) ++serial_;
    if (noteTicks_ > 0 && --noteTicks_ == 0) {
        note_ = Note::NONE;
        ++serial_;
    }
}

// Priority: fitting, then the lit step, then a note, then what has been learned.
std::string Match::hint() const {
    char text[160];
    if (fitting()) return "MATCH: fitting the bands to the reference ...";
    if (lit_ >= 0) {
        const Learned& l = learned_[lit_];
        if (!heard(lit_))
            std::snprintf(text, sizeof text, "MATCH: play the %s, then click %s again", SIGNAL_NAME[lit_],
                          STEP_LABEL[lit_]);
        else
            oeq::formatNumbers(text, sizeof text, "MATCH: learning the %s, %.0f s; click %s again to end",
                               SIGNAL_NAME[lit_], l.seconds, STEP_LABEL[lit_]);
        return text;
    }
    switch (note_) {
        case Note::NOTHING_HEARD:
            std::snprintf(text, sizeof text, "MATCH: nothing came through; play the %s while %s is lit",
                          SIGNAL_NAME[noteStep_], STEP_LABEL[noteStep_]);
            return text;
        case Note::APPLIED: {
            // Level is not tone: the fit leaves it alone, and says by how much, one way or the other.
            const double db = std::round(result_.levelDb * 10.0) / 10.0;
            char level[64];
            if (db == 0.0)
                std::snprintf(level, sizeof level, "as loud as the mix");
            else
                oeq::formatNumbers(level, sizeof level, "%.1f dB %s", std::fabs(db), db > 0.0 ? "louder" : "quieter");
            char back[64] = "";
            if (wayBack_) std::snprintf(back, sizeof back, " \xC2\xB7 the setting before the match is in %c", wayBack_);
            std::snprintf(text, sizeof text, "MATCH applied; the reference is %s: level is left to you%s", level, back);
            return text;
        }
        case Note::FAILED:
            return "MATCH: the fit failed; the knobs are as they were";
        case Note::NONE:
            break;
    }
    const bool ref = heard(LEARN_REFERENCE), mix = heard(LEARN_MIX);
    // Once applied, the prompt stays quiet until a step learns anew.
    if (ref && mix) return applied_ ? std::string() : "MATCH: click APPLY to give the mix the reference's tone";
    if (ref) return "MATCH: reference learned; play the mix and click LEARN MIX";
    if (mix) return "MATCH: mix learned; play the reference and click LEARN REF";
    return std::string();
}

std::string Match::intro() const {
    if (introTicks_ == 0) return std::string();
    return "MATCH gives your mix the tone of a reference: click LEARN REF to start";
}

// An unheard step has no halves, so levels() answers silent_ and levelDb() answers -200.
int Match::halves(int step) const { return heard(step) ? learned_[step].halves : 0; }

const std::vector<float>& Match::levels(int step, int half) const {
    if (half < 0 || half >= halves(step)) return silent_;
    return learned_[step].shown[half];
}

double Match::levelDb(int step, int half) const {
    return half >= 0 && half < halves(step) ? learned_[step].level[half] : -200.0;
}

}  // namespace oeqgui
