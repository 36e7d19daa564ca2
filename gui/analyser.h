// The live spectrum shown behind the response curve, the same in every plug-in format:
// two analyses (the signal before the equalizer and after the output level) and the
// levels the graph draws from them. Plain data in, no X and no host here; the format's
// glue feeds it at the editor's tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace oeq {
class Spectrum;
class SampleRing;
}  // namespace oeq

namespace oeqgui {

class Analyser {
public:
    // Points the graph draws, log-spaced from 20 Hz to 20 kHz: 240 steps, 1/24 octave each.
    static constexpr int POINTS = 241;
    // Shown levels never go below this: the bottom of the plot is -90 dB, and anything
    // lower would only make the frame change where nothing is seen.
    static constexpr float FLOOR_DB = -91.0f;

    Analyser();
    ~Analyser();
    Analyser(const Analyser&) = delete;
    Analyser& operator=(const Analyser&) = delete;

    static double pointHz(int i);

    // The host rate: both analyses are made anew (empty) when it changes. Allocates:
    // main thread only. A rate that is not a positive number counts as 48 kHz.
    void setRate(double rate);
    double rate() const { return rate_; }

    // n samples of the signal before the equalizer and after it; makes the analyses at
    // 48 kHz first if no rate was set. Allocates nothing once made.
    void feed(const float* in, const float* out, size_t n);
    // Everything the audio thread left in the two rings since the last call, as equal
    // counts from both; `tap`, when given, is handed the same samples.
    void drain(oeq::SampleRing& ring, const std::function<void(const float*, const float*, size_t)>& tap = nullptr);

    // Long-term spectra computed elsewhere (a whole file, say), shown instead of the live
    // ones until reset().
    void hold(oeq::Spectrum&& in, oeq::Spectrum&& out);
    bool held() const { return held_; }

    // Back to nothing shown: the analyses forget their samples and what they held.
    void reset();

    // The levels at pointHz(i), in dB with the display tilt added, in 0.1 dB steps and
    // never below FLOOR_DB. All at the floor until something was analysed.
    const std::vector<float>& levelsIn() const { return shownIn_; }
    const std::vector<float>& levelsOut() const { return shownOut_; }
    // Whether any level is above the floor: false means there is nothing to draw.
    bool visible() const { return visible_; }
    // Changes whenever the shown levels do, and only then.
    uint64_t serial() const { return serial_; }

private:
    void make(double rate);
    void update();

    std::unique_ptr<oeq::Spectrum> in_, out_;
    double rate_ = 0.0;
    bool held_ = false;
    bool visible_ = false;
    uint64_t serial_ = 0;
    std::vector<float> shownIn_, shownOut_;
    std::vector<float> scratchIn_, scratchOut_;  // what drain() takes from the rings
};

}  // namespace oeqgui
