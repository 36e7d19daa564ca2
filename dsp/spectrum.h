#pragma once
// Power spectrum of a signal, smoothed to 1/6 octave, for the editor's analyser and the CLI's
// `analyse`: Hann-windowed frames with 50 % overlap, about 5-6 Hz apart in frequency at every
// rate.
//
// Levels are in dBFS: a full-scale sine reads 0 dB in the band around its frequency. bandDb()
// is the power in a band of constant relative width (1/6 octave), so it already rises 3 dB per
// octave against a per-hertz density: pink noise, which has equal power in every octave, reads
// flat. Music falls about 4.5 dB per octave in density, 1.5 dB per octave in these bands, so
// the display adds tiltDb(), the remaining 1.5 dB per octave (4.5 dB per octave on a density
// scale), pivoting at 1 kHz: a typical mix then draws roughly flat and pink noise rises
// 1.5 dB per octave.

#include <cstddef>
#include <memory>
#include <vector>

namespace oeq {

class Spectrum {
public:
    enum class Mode {
        Live,     // each bin holds its peak: a new frame raises it at once, and it falls 20 dB per 300 ms
        Average,  // the mean power of every frame since reset(), for a whole file
    };

    // `rate` in Hz; a rate that is not a positive number is taken as 48 kHz. Allocates
    // everything the analysis needs.
    explicit Spectrum(double rate, Mode mode = Mode::Live);
    ~Spectrum();
    Spectrum(Spectrum&&) noexcept;
    Spectrum& operator=(Spectrum&&) noexcept;
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    // The frame length: 8192 at 44.1 and 48 kHz, doubled or halved with each octave of the
    // rate from 48 kHz (the octave rounded to the nearest), within 1024 to 65536.
    static int fftSize(double rate);

    // Display tilt in dB to add to bandDb(f): 1.5 * log2(f / 1000).
    static double tiltDb(double f);

    // The 1/6-octave centres 1000 * 2^(k/6), for every integer k, that lie within [lo, hi],
    // rising. 20 Hz to 20 kHz gives 59, from 22.1 Hz to 17.96 kHz. Empty unless 0 < lo <= hi.
    static std::vector<double> sixthOctaveCentres(double lo, double hi);

    // Takes n more samples; one frame is analysed for every size()/2 samples once the first
    // size() have arrived. Non-finite samples count as silence. Allocates nothing, so it can run
    // at the editor's timer tick. True when at least one frame was analysed.
    bool push(const float* x, size_t n);

    // Forgets the samples and the powers, as if just constructed.
    void reset();

    // Power in the band f * 2^(+-1/12) (1/6 octave wide), in dBFS; -200 when there is none
    // (nothing analysed yet, or f beyond half the rate). Each bin counts with the part of its
    // width [f_k - df/2, f_k + df/2] inside the band, so the reading is continuous in f and
    // meaningful even where the band is narrower than a bin.
    double bandDb(double f) const;

    // Power of bin k (0 <= k <= size()/2), normalised so that a sine's bins add up to its mean
    // square: the held value (Live) or the mean (Average); 0 before the first frame.
    double binPower(int k) const;

    int size() const { return size_; }
    double rate() const { return rate_; }
    double binHz() const { return rate_ / size_; }
    Mode mode() const { return mode_; }
    // Frames analysed since construction or reset().
    long frames() const { return frames_; }

private:
    void analyse();

    struct Fft;
    double rate_;
    Mode mode_;
    int size_;
    double decay_;                  // Live: power factor per frame
    std::unique_ptr<Fft> fft_;
    std::vector<float> window_;
    std::vector<float> input_;      // the last samples, oldest first; fill_ of them are valid
    size_t fill_ = 0;
    std::vector<double> power_;     // Live: held power per bin; Average: sum over the frames
    long frames_ = 0;
};

}  // namespace oeq
