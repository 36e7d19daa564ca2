#include "core/processor.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>

namespace oeq {

namespace {

constexpr float INPUT_SILENCE = 1e-6f;
constexpr double OUTPUT_SILENCE = 3e-5;
constexpr double IDLE_SECONDS = 2.0;
constexpr double GAIN_GLIDE_SECONDS = 0.02;
constexpr double LISTEN_FADE_SECONDS = 0.02;

// A plain comparison vectorises where std::fmax becomes a library call per sample;
// a NaN sample is passed over either way.
inline float larger(float a, float b) { return b > a ? b : a; }

// One glitch upstream (a NaN, an infinity, a double beyond the float range) must not
// poison the filter memories for good: such a sample counts as silence for the filters,
// the dry path and the silence detector alike. The comparison is false for NaN, and the
// select vectorises, so clean blocks pay no branch.
inline float finiteOrSilence(float x) { return std::fabs(x) <= FLT_MAX ? x : 0.0f; }

template <class T>
float peakCopy(const T* const* src, uint32_t channels, uint32_t offset, uint32_t n, float* l, float* r) {
    const T* a = src[0] + offset;
    const T* b = (channels > 1 ? src[1] : src[0]) + offset;
    float peak = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        l[i] = finiteOrSilence(static_cast<float>(a[i]));
        r[i] = finiteOrSilence(static_cast<float>(b[i]));
        peak = larger(peak, larger(std::fabs(l[i]), std::fabs(r[i])));
    }
    return peak;
}

// The input peak of a whole block, as the copy would find it; only an idle instance needs
// it before running anything.
template <class T>
float peakOf(const T* const* src, uint32_t channels, uint32_t n) {
    float peak = 0.0f;
    for (uint32_t c = 0; c < (channels > 1 ? 2u : 1u); ++c)
        for (uint32_t i = 0; i < n; ++i) peak = larger(peak, std::fabs(finiteOrSilence(static_cast<float>(src[c][i]))));
    return peak;
}

// A control set's setting with the equalizer switched out.
Setting eqOut(Setting s) {
    s.on = false;
    return s;
}

// A channel can only carry a finite signal into the float output; a boost of a sample
// near the float limit would overflow, so the gain stage saturates instead.
inline float saturated(double x) { return static_cast<float>(std::min(std::max(x, -double(FLT_MAX)), double(FLT_MAX))); }

// Usable input data: the first channel, and the second when there is one.
template <class T>
bool usable(const T* const* data, uint32_t channels) {
    return channels > 0 && data && data[0] && (channels < 2 || data[1]);
}

}  // namespace

void writeSilence(float* const* out32, double* const* out64, uint32_t channels, uint32_t n) {
    for (uint32_t c = 0; c < channels; ++c) {
        if (out32) {
            if (out32[c]) std::fill(out32[c], out32[c] + n, 0.0f);
        } else if (out64) {
            if (out64[c]) std::fill(out64[c], out64[c] + n, 0.0);
        }
    }
}

Processor::Processor(const Edition& e) : edition(e) {
    for (int i = 0; i < MAX_PARAMS; ++i) values[i].store(i < e.paramCount ? e.params[i].def : 0.0);
}

Setting Processor::target(int set) const {
    double v[MAX_PARAMS];
    for (int i = 0; i < edition.paramCount; ++i) v[i] = values[i].load();
    return settingFromValues(v, set < edition.sets ? set : 0);
}

void Processor::refresh(bool reset) {
    setting = target(0);
    secondSetting = edition.sets == 2 ? target(1) : setting;
    gainTarget = outputGain();
    silentSamples = 0;
    if (edition.sets == 2) {
        // Listen crossfades over the EQ in/out switch's 20 ms; a reset takes it at once.
        const Decode d = decodeFor(edition.layout, listenPosition());
        listen.moveTo(d, reset ? 0 : static_cast<int32_t>(std::lround(LISTEN_FADE_SECONDS * sampleRate)));
    }
    if (!reset) return;
    channels[0].restart(setting);
    channels[1].restart(secondSetting);
    gainNow = -1.0;
    idle.store(false);
    // A host's reset is a jump in its timeline: what the meters held is not what plays next.
    // COMPARE keeps the figure it plays at.
    if (!comparing_) loudness.restart();
}

int Processor::listenPosition() const { return comparing_ ? 0 : switchIndex(values[P_LISTEN].load(), 2); }

void Processor::followCompare() {
    const bool measuring = measureLoudness.load(std::memory_order_relaxed);
    if (measuring != measuring_) {
        measuring_ = measuring;
        loudness.restart();
    }
    const bool comparing = compare.load(std::memory_order_relaxed);
    if (comparing == comparing_) return;
    comparing_ = comparing;
    // While COMPARE plays the input, the equalized output does not play and cannot be
    // measured: COMPARE holds the figure measured before it went on, and both meters pause
    // (silence and a host's reset leave them alone too), so that afterwards they go on over
    // the same 3 s of programme. The figure held is the setting's change of loudness, not the
    // output's loudness itself, so it stays right while the programme gets louder or quieter,
    // as long as its tone does not change much. Nothing better is cheap: the channels do run
    // the equalizer while they play the dry path, but only the blend leaves them, and a second
    // pair of channels to meter it would double the filtering while COMPARE is on.
    if (comparing) compareChange_ = loudness.value();
    if (edition.sets == 2)
        listen.moveTo(decodeFor(edition.layout, listenPosition()),
                      static_cast<int32_t>(std::lround(LISTEN_FADE_SECONDS * sampleRate)));
}

// COMPARE plays the input at the loudness the equalized output had, in place of the output
// level, and glides there as the output level does. While that is unknown (the first 3 s,
// silence, the meters off) it plays at the output level: exactly what EQ out plays, the
// estimate that takes the setting's tone to change loudness by nothing.
double Processor::playedGain() const {
    if (!comparing_ || !std::isfinite(compareChange_)) return gainTarget;
    return std::pow(10.0, compareChange_ / 20.0);
}

double Processor::outputGain() const { return std::pow(10.0, values[P_OUTPUT].load() / 20.0); }

void Processor::activateProcessing(double rate, uint32_t maxFrames) {
    // The shared half-band kernel is built here, on the main thread, so that the first
    // block does not allocate it on the audio thread.
    halfband();
    sampleRate = rate;
    channels[0].prepare(rate);
    channels[1].prepare(rate);
    const size_t frames = std::min<size_t>(std::max<size_t>(maxFrames, MIN_CHUNK_FRAMES), MAX_PREALLOCATED_FRAMES);
    bufL.assign(frames + WORK_MARGIN, 0.0f);
    bufR.assign(frames + WORK_MARGIN, 0.0f);
    feedInput.assign(frames + WORK_MARGIN, 0.0f);
    if (edition.sets == 2) feedSide.assign(frames + WORK_MARGIN, 0.0f);
    if (!feed) feed = std::make_unique<SampleRing>(FEED_CAPACITY);
    loudness.prepare(rate);
    pathFade_ = std::max<int32_t>(1, static_cast<int32_t>(std::lround(PATH_FADE_SECONDS * rate)));
    settlePhase();
}

std::unique_ptr<LinearPhase> Processor::makeLinear() const {
    auto engine = std::make_unique<LinearPhase>();
    const Setting initial[2] = {target(0), target(edition.sets == 2 ? 1 : 0)};
    engine->setOffline(offline.load());
    engine->prepare(sampleRate, edition.channels, edition.sets, initial);
    return engine;
}

void Processor::settlePhase() {
    retired_.reset();
    next_.reset();
    changing_ = false;
    fadeOutLeft_ = fadeInLeft_ = 0;
    // A fresh engine, whatever played before: its first kernels are the setting of now, so
    // the first block is already equalized, and nothing of an earlier activation's history
    // or rate is left in it. The old one goes first, so two never hold memory at once.
    linear_.reset();
    if (phase.load() == Phase::Linear) linear_ = makeLinear();
}

bool Processor::switchPath(std::unique_ptr<LinearPhase>& engine) {
    if (switching()) return false;
    next_ = std::move(engine);
    changing_ = true;
    fadeOutLeft_ = pathFade_;
    return true;
}

void Processor::finishSwitch(bool atOnce) {
    // Neither holds an engine here (switchPath waits for retired_ to be taken), so nothing is
    // freed on the audio thread.
    retired_ = std::move(linear_);
    linear_ = std::move(next_);
    changing_ = false;
    fadeOutLeft_ = 0;
    fadeInLeft_ = atOnce ? 0 : pathFade_;
    if (!linear_) {
        channels[0].restart(setting);
        channels[1].restart(secondSetting);
    }
}

void Processor::followTargets(bool restart) {
    // COMPARE plays the engine's own delayed dry path, as it plays the channels'.
    linear_->setOffline(offline.load(std::memory_order_relaxed));
    linear_->setTarget(0, comparing_ ? eqOut(setting) : setting);
    if (edition.sets == 2) linear_->setTarget(1, comparing_ ? eqOut(secondSetting) : secondSetting);
    if (restart) linear_->reset();
}

void Processor::fadeIn(float* l, float* r, uint32_t n) {
    const float step = 1.0f / static_cast<float>(pathFade_);
    for (uint32_t i = 0; i < n && fadeInLeft_ > 0; ++i) {
        const float g = 1.0f - static_cast<float>(--fadeInLeft_) * step;
        l[i] *= g;
        r[i] *= g;
    }
}

void Processor::fadeOut(float* l, float* r, uint32_t n) {
    const float step = 1.0f / static_cast<float>(pathFade_);
    for (uint32_t i = 0; i < n; ++i) {
        const float g = fadeOutLeft_ > 0 ? static_cast<float>(--fadeOutLeft_) * step : 0.0f;
        l[i] *= g;
        r[i] *= g;
    }
}

void Processor::process(const BlockIo& io, uint32_t n) {
    if (n == 0) return;
    const uint32_t chunk = chunkFrames();
    if (chunk == 0) {  // never activated: nothing to work in
        writeSilence(io.out32, io.out64, io.outChannels, n);
        return;
    }
    // An edition with two control sets always runs both channels: a mono input counts as
    // both, and a mono output takes the left.
    const bool stereo = edition.sets == 2 || (io.inChannels > 1 && io.outChannels > 1);

    if (changed.exchange(false)) refresh(false);
    const bool reset = needsReset.exchange(false);
    if (reset) refresh(true);
    followCompare();
    // A change of path ends when the old one has faded out; a reset or silence does not wait
    // for that.
    bool fresh = reset;
    if (changing_ && (reset || fadeOutLeft_ == 0 || idle.load())) {
        finishSwitch(reset || idle.load());
        fresh = true;
    }
    if (linear_) followTargets(fresh);

    // One flag test when nobody looks; the rings exist from the first activation on.
    const bool feeding = feedAnalyser.load(std::memory_order_relaxed) && feed;
    bool inputHalves = false;
    if (feeding) {
        // The request first, then the flag it came with; the answer goes out before the
        // block's first pair.
        const uint32_t asked = feedAsked.load(std::memory_order_acquire);
        inputHalves = edition.sets == 2 && feedInputHalves.load(std::memory_order_relaxed);
        feedServed.store(asked, std::memory_order_release);
    }
    if (idle.load()) {
        float peak = 0.0f;
        if (usable(io.in32, io.inChannels))
            peak = peakOf(io.in32, io.inChannels, n);
        else if (usable(io.in64, io.inChannels))
            peak = peakOf(io.in64, io.inChannels, n);
        if (peak < INPUT_SILENCE) {
            idleBlock(io, n, feeding);
            return;
        }
        idle.store(false);
        silentSamples = 0;
    }

    float inPeak = 0.0f, outPeak = 0.0f;
    double seconds = 0.0;
    for (uint32_t done = 0; done < n; done += chunk)
        processChunk(io, done, std::min(chunk, n - done), stereo, feeding, inputHalves, inPeak, outPeak, seconds);
    const double load = seconds / (n / sampleRate);
    cpuShare.store(0.9 * cpuShare.load() + 0.1 * load);

    if (inPeak < INPUT_SILENCE && outPeak < OUTPUT_SILENCE)
        silentSamples += n;
    else
        silentSamples = 0;
    if (silentSamples >= static_cast<int64_t>(IDLE_SECONDS * sampleRate) && !idle.load()) {
        idle.store(true);
        cpuShare.store(0.0);
    }
}

void Processor::idleBlock(const BlockIo& io, uint32_t n, bool feeding) {
    writeSilence(io.out32, io.out64, io.outChannels, n);
    // Silence has no loudness: the figure is unknown until the music is back for 3 s. COMPARE
    // keeps the figure it plays at.
    if (measuring_ && !comparing_) loudness.restart();
    if (!feeding) return;
    float* zeros = feedInput.data();
    const uint32_t chunk = chunkFrames();
    std::fill(zeros, zeros + chunk, 0.0f);
    for (uint32_t done = 0; done < n; done += chunk) feed->write(zeros, zeros, nullptr, std::min(chunk, n - done));
}

void Processor::feedChunk(uint32_t n, bool stereo, bool inputHalves) {
    const float* l = bufL.data();
    const float* r = bufR.data();
    if (inputHalves) {
        feed->write(feedInput.data(), feedSide.data(), nullptr, n);
    } else if (edition.sets == 1) {
        feed->write(feedInput.data(), l, stereo ? r : nullptr, n);
    } else if (edition.layout == Layout::LeftRight) {
        feed->write(l, r, nullptr, n);
    } else {
        // The output's mid and side, whatever Listen lets through.
        float* mid = feedInput.data();
        float* side = feedSide.data();
        for (uint32_t i = 0; i < n; ++i) {
            mid[i] = 0.5f * (l[i] + r[i]);
            side[i] = 0.5f * (l[i] - r[i]);
        }
        feed->write(mid, side, nullptr, n);
    }
}

void Processor::processChunk(const BlockIo& io, uint32_t offset, uint32_t n, bool stereo, bool feeding,
                             bool inputHalves, float& inPeak, float& outPeak, double& seconds) {
    float* l = bufL.data();
    float* r = bufR.data();
    if (usable(io.in32, io.inChannels))
        inPeak = larger(inPeak, peakCopy(io.in32, io.inChannels, offset, n, l, r));
    else if (usable(io.in64, io.inChannels))
        inPeak = larger(inPeak, peakCopy(io.in64, io.inChannels, offset, n, l, r));
    else {
        std::fill(l, l + n, 0.0f);
        std::fill(r, r + n, 0.0f);
    }

    // COMPARE's listening is not measured: the meters hold what they had before it.
    const bool metering = measuring_ && !comparing_;
    if (metering) loudness.addInput(l, stereo ? r : l, n);

    const bool twoSets = edition.sets == 2;
    float* before = feedInput.data();
    if (feeding && !twoSets) {
        if (stereo)
            for (uint32_t i = 0; i < n; ++i) before[i] = 0.5f * (l[i] + r[i]);
        else
            std::copy(l, l + n, before);
    }
    if (edition.layout == Layout::MidSide)
        for (uint32_t i = 0; i < n; ++i) {
            const float a = l[i], b = r[i];
            l[i] = 0.5f * (a + b);
            r[i] = 0.5f * (a - b);
        }
    // The halves the control sets are about to shape, before they do.
    if (feeding && inputHalves) {
        std::copy(l, l + n, feedInput.data());
        std::copy(r, r + n, feedSide.data());
    }

    if (fadeInLeft_ > 0) fadeIn(l, r, n);
    const auto t0 = std::chrono::steady_clock::now();
    // The pair runs side by side in vector lanes, and while both channels are in step
    // (restarted together, always fed together, one setting) every redesign serves both.
    const auto run = [&](const Setting& first, const Setting& second) {
        if (stereo)
            Channel::processPair(channels[0], channels[1], l, r, static_cast<int>(n), first, second);
        else
            channels[0].process(l, static_cast<int>(n), first);
    };
    if (linear_) {
        // The engine runs every channel it was made for: a mono block's right holds its left.
        float* const halves[2] = {l, r};
        linear_->process(halves, static_cast<int>(n));
    } else if (comparing_) {
        // COMPARE plays the channels' own dry path, delayed and crossfaded as EQ out is.
        run(eqOut(setting), eqOut(secondSetting));
    } else {
        run(setting, secondSetting);
    }
    const auto t1 = std::chrono::steady_clock::now();
    seconds += std::chrono::duration<double>(t1 - t0).count();
    if (twoSets) listen.apply(l, r, n);
    if (changing_) fadeOut(l, r, n);

    const double target = playedGain();
    if (gainNow < 0.0) gainNow = target;
    const double a = std::exp(-1.0 / (GAIN_GLIDE_SECONDS * sampleRate));
    double g = gainNow;
    float peak = outPeak;
    for (uint32_t i = 0; i < n; ++i) {
        g += (target - g) * (1.0 - a);
        l[i] = saturated(l[i] * g);
        peak = larger(peak, std::fabs(l[i]));
        if (stereo) {
            r[i] = saturated(r[i] * g);
            peak = larger(peak, std::fabs(r[i]));
        }
    }
    gainNow = g;
    outPeak = peak;
    if (metering) loudness.addOutput(l, stereo ? r : l, n);
    if (feeding) feedChunk(n, stereo, inputHalves);

    // A mono block feeds every output channel from the left; so do channels past 2.
    for (uint32_t c = 0; c < io.outChannels; ++c) {
        const float* src = (c == 1 && stereo) ? r : l;
        if (io.out32) {
            if (io.out32[c]) std::copy(src, src + n, io.out32[c] + offset);
        } else if (io.out64) {
            if (double* d = io.out64[c])
                for (uint32_t i = 0; i < n; ++i) d[offset + i] = src[i];
        }
    }
}

}  // namespace oeq
