// The equalizer engine of one audio channel: five bands in series, gliding band
// parameters, a crossfaded high band, optional 2× oversampling and the EQ in/out blend.
#pragma once

#include "dsp/bands.h"
#include "dsp/halfband.h"
#include "dsp/setting.h"

namespace oeq {

class Channel {
public:
    // One band's smoothed state. Frequency and Q glide on logarithms, so they move evenly
    // along the panel's logarithmic scales; gain glides in dB.
    struct Smoothed {
        double lnFreq = 0.0, lnQ = 0.0, db = 0.0;
    };

    // A new channel is in the state prepare(48000) leaves it in.
    Channel() = default;

    // Activation: chooses the oversampling factor for the host rate, clears the running
    // state and arranges for the next process call to start at its Setting without a glide.
    void prepare(double rate);
    // Host reset: clears the running state and starts at s at once (no glide, no fade).
    void restart(const Setting& s);
    // Filters n samples of buf in place towards the Setting s. Allocates nothing.
    void process(float* buf, int n, const Setting& s);

    // Host samples of delay: the oversampler's, also applied to the dry path.
    int latency() const { return factor_ == 2 ? OVERSAMPLER_LATENCY : 0; }
    int factor() const { return factor_; }
    double fs() const { return fs_; }
    double fsInternal() const { return fsInternal_; }

    // Read-only views of the running state, for tests and displays.
    bool ready() const { return ready_; }
    const Smoothed& smoothed(int band) const { return cur_[band]; }
    const Biquad& section(int band) const { return sec_[band]; }  // bands 0…3
    const Biquad& highSection(int k) const { return hi_[k]; }
    const Band& highBand(int k) const { return hiBand_[k]; }
    double crossfade() const { return xfade_; }
    int crossfadeDirection() const { return xfadeDir_; }
    double mix() const { return mix_; }

private:
    static constexpr int RING = HALFBAND_TAPS;          // 127 samples, stored twice
    static constexpr int DRY = OVERSAMPLER_LATENCY + 1;  // 64

    void initialise(const Setting& s);
    void clearRunningState();
    void designSection(int b);
    void designHigh(int k);
    void glide(const Smoothed* tgt, double alpha);
    double chain(double v);

    double fs_ = 48000.0;
    double fsInternal_ = 96000.0;
    int factor_ = 2;
    Biquad sec_[4];  // low, Mid 1, Mid 2, Mid 3
    // Oversampler histories hold every sample twice (at p and p + 127) so the newest 127
    // always stand contiguously and the dot products never wrap. Sized for factor 2 at
    // every rate; at factor 1 they are not touched.
    double up_[2 * RING] = {};
    double down_[2 * RING] = {};
    double dry_[DRY] = {};
    int upPos_ = 0, downPos_ = 0, dryPos_ = 0;
    Smoothed cur_[BAND_COUNT];
    bool ready_ = false;
    // Two high-band sections, both always running, so that the shelf/bell switch can
    // crossfade instead of clicking.
    Biquad hi_[2];
    Band hiBand_[2];
    double xfade_ = 0.0;  // 0 = hi_[0], 1 = hi_[1]
    int xfadeDir_ = 0;
    double mix_ = 1.0;    // 0 = EQ out, 1 = EQ in
    int countdown_ = 0;   // host samples to the next smoothing tick
};

}  // namespace oeq
