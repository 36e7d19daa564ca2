// The MATCH control's model, the same in every plug-in format: the long-term spectra of a
// reference and of a mix as they reach the plug-in, and the fit of the edition's own controls
// that gives the mix the reference's tone (core/match.h). Plain data in, no X and no host: the
// format's glue hands it the plug-in's input at the editor's tick and writes the fitted values.
// What it learns lives here, in the editor, and goes with it; the plug-in's state never holds it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/editions.h"
#include "core/match.h"

namespace oeq {
class Spectrum;
}

namespace oeqgui {

class Match {
public:
    // The three steps, left to right.
    enum Step { LEARN_REFERENCE = 0, LEARN_MIX = 1, APPLY = 2 };
    static constexpr int STEPS = 3;
    // About five seconds of editor ticks: how long a note (nothing heard, applied) stays.
    static constexpr int NOTE_TICKS = 150;

    Match();
    // Waits for a fit still running: its thread must not outlive the code it runs.
    ~Match();
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    // A click on a step. A learn step that is not lit lights, forgetting what it learned
    // before and ending the other one; the lit one goes out and keeps what it learned. APPLY,
    // while it is enabled, starts the fit from `values` (the instance's, one per parameter of
    // `edition`) on a thread of its own. A learn step learns one half per control set of
    // `edition`. Returns whether anything changed.
    bool press(int step, const oeq::Edition& edition, const double* values);

    // The learning step, or -1.
    int lit() const { return lit_; }
    bool learning() const { return lit_ >= 0; }
    // Whether a learn step holds a spectrum: it heard something while lit.
    bool heard(int step) const;
    // Both learned, neither learning, no fit running.
    bool canApply() const;
    bool fitting() const { return worker_.joinable(); }
    // A fit has finished and waits for takeResult().
    bool fitWaiting() const { return worker_.joinable() && done_.load(std::memory_order_acquire); }
    // Every learn start has a number of its own: the glue drops what its feed held from before.
    uint32_t session() const { return session_; }

    // The rate of what take() is given; a learn step that is lit starts again at a new one.
    void setRate(double rate);
    // n moments of the plug-in's input while a learn step is lit: the first half, or the only
    // one, and the second (ignored with one control set). Stretches of digital silence are
    // left out: the plug-in feeds zeros while the host's transport stands, and they are no part
    // of the music's tone or level.
    void take(const float* first, const float* second, size_t n);

    // The finished fit, handed out once; false while none is waiting.
    bool takeResult(oeq::MatchResult& result);
    // Once per editor tick: the last note ages.
    void tick();

    // The status line's hint: what the next step waits for; empty when MATCH has nothing to say.
    std::string hint() const;
    // What MATCH does, for the status line of an editor that is new (INTRO_TICKS) while
    // MATCH is untouched; empty after.
    static constexpr int INTRO_TICKS = 240;
    std::string intro() const;
    void skipIntro() { introTicks_ = 0; }
    // Where APPLY put the setting it replaced, for its note: the other slot's letter, or 0
    // when the editor has no A/B.
    void setWayBack(char slot) { wayBack_ = slot; }

    // For drawing: a learn step's halves (0 until it heard something), each half's levels at
    // the analyser's points (Analyser::pointHz), tilted as the analyser shows its spectrum and
    // never below its floor, and the half's level over 20 Hz to 20 kHz in dBFS.
    int halves(int step) const;
    const std::vector<float>& levels(int step, int half) const;
    double levelDb(int step, int half) const;
    // Changes whenever anything MATCH shows does, and only then.
    uint64_t serial() const { return serial_; }
    // How long the last fit that was handed out took, in seconds.
    double fitSeconds() const { return fitSeconds_; }

private:
    enum class Note { NONE, NOTHING_HEARD, APPLIED, FAILED };
    struct Learned {
        std::unique_ptr<oeq::Spectrum> half[2];
        int halves = 0;
        double seconds = 0.0;  // of signal taken
        std::vector<float> shown[2];
        double level[2] = {};
    };

    void start(int step, int halves);
    void stop();
    void update(Learned& l);
    void join();

    Learned learned_[2];
    int lit_ = -1;
    double rate_ = 48000.0;
    uint32_t session_ = 0;
    uint32_t fitSession_ = 0;  // the last learn start the running fit has seen
    bool applied_ = false;     // since the last learn started
    Note note_ = Note::NONE;
    int noteStep_ = 0;      // the learn step a NOTHING_HEARD note is about
    int noteTicks_ = 0;
    uint64_t serial_ = 0;
    int introTicks_ = INTRO_TICKS;
    char wayBack_ = 0;
    std::vector<float> silent_;  // the floor, for a half that has nothing to show

    // The fit: the worker writes result_ and then done_; the editor reads them after done_.
    std::thread worker_;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancel_{false};  // an editor going away does not wait for a whole fit
    bool failed_ = false;
    oeq::MatchResult result_;
    double workerSeconds_ = 0.0;
    double fitSeconds_ = 0.0;
};

}  // namespace oeqgui
