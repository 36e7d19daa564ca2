#include "tools/cli/playback.h"

#include "tools/cli/sound_format.h"

#include "host/process.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace oeqcli {

namespace {

void configurePorts(oeqhost::Instance& inst, uint32_t channels) {
    const char* type = channels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
    const clap_audio_port_configuration_request_t requests[2] = {
        {true, 0, channels, type, nullptr},
        {false, 0, channels, type, nullptr},
    };
    auto* cap = inst.ext<clap_plugin_configurable_audio_ports_t>(CLAP_EXT_CONFIGURABLE_AUDIO_PORTS);
    if (!cap) cap = inst.ext<clap_plugin_configurable_audio_ports_t>(CLAP_EXT_CONFIGURABLE_AUDIO_PORTS_COMPAT);
    if (cap && cap->apply_configuration) cap->apply_configuration(inst.plugin(), requests, 2);
    for (bool input : {true, false}) {
        clap_audio_port_info_t info{};
        if (inst.audioPortCount(input) < 1 || !inst.audioPortInfo(0, input, info) || info.channel_count != channels)
            throw runtimeFailure(std::string("the plug-in offers no ") + (channels == 1 ? "mono" : "stereo") + " " +
                                 (input ? "input" : "output"));
    }
}

}  // namespace

SndFile openInput(const std::string& path, SF_INFO& info) {
    // libsndfile's own text for a missing file is vaguer than the system's.
    if (access(path.c_str(), R_OK) != 0) throw runtimeFailure("cannot read " + path + ": " + std::strerror(errno));
    info = SF_INFO{};
    SndFile in(sf_open(path.c_str(), SFM_READ, &info));
    if (!in.f) throw runtimeFailure("cannot read " + path + ": " + sf_strerror(nullptr));
    if (info.channels > 2)
        throw runtimeFailure(path + " has " + std::to_string(info.channels) +
                             " channels; only mono and stereo files can be rendered");
    return in;
}

int64_t knownFrames(const SF_INFO& info) {
    return info.frames > 0 && info.frames < SF_COUNT_MAX / 2 ? info.frames : 0;
}

int64_t soundFrames(const std::string& path) {
    // A pipe is read once, by the command itself.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    SF_INFO info{};
    const SndFile f(sf_open(path.c_str(), SFM_READ, &info));
    return f.f ? knownFrames(info) : 0;
}

SampleIo::SampleIo(int format, int channels)
    : bits_(wordBits(format)), doubles_((format & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE), channels_(channels) {}

sf_count_t SampleIo::read(SNDFILE* f, float* frames, sf_count_t n) {
    if (doubles_) {
        wide_.resize(static_cast<size_t>(n * channels_));
        const sf_count_t got = sf_readf_double(f, wide_.data(), n);
        for (sf_count_t k = 0; k < got * channels_; ++k) frames[k] = narrow(wide_[k]);
        return got;
    }
    if (bits_ == 0) {
        const sf_count_t got = sf_readf_float(f, frames, n);
        for (sf_count_t k = 0; k < got * channels_; ++k) nonFinite_ += !std::isfinite(frames[k]);
        return got;
    }
    ints_.resize(static_cast<size_t>(n * channels_));
    const sf_count_t got = sf_readf_int(f, ints_.data(), n);
    for (sf_count_t k = 0; k < got * channels_; ++k) frames[k] = static_cast<float>(ints_[k] / 2147483648.0);
    return got;
}

sf_count_t SampleIo::write(SNDFILE* f, const float* frames, sf_count_t n) {
    if (bits_ == 0) return sf_writef_float(f, frames, n);
    const double scale = std::ldexp(1.0, bits_ - 1), shift = std::ldexp(1.0, 32 - bits_);
    ints_.resize(static_cast<size_t>(n * channels_));
    for (sf_count_t k = 0; k < n * channels_; ++k) {
        const double q = std::nearbyint(static_cast<double>(frames[k]) * scale);
        // Clipped at full scale; the "not greater" test also sends a NaN to the bottom rail.
        const double c = q > scale - 1 ? scale - 1 : !(q >= -scale) ? -scale : q;
        ints_[k] = static_cast<int>(c * shift);
    }
    return sf_writef_int(f, ints_.data(), n);
}

// Converting a double beyond the float range is undefined; it becomes the infinity that
// libsndfile's own conversion would give.
float SampleIo::narrow(double d) {
    if (std::isnan(d)) {
        ++nonFinite_;
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (std::fabs(d) > FLT_MAX) {
        ++nonFinite_;
        const float inf = std::numeric_limits<float>::infinity();
        return d > 0 ? inf : -inf;
    }
    return static_cast<float>(d);
}

PluginPass::PluginPass(oeqhost::Instance& inst, int rate, uint32_t channels)
    : inst_(inst), channels_(channels), in_(channels, BLOCK), out_(channels, BLOCK) {
    configurePorts(inst, channels);
    // A file is rendered, not played: a plug-in that has work to do off the audio thread in
    // real time (the linear mode's kernels) then does it in place, the same every run. One
    // without the render extension simply runs as it always does.
    inst.setRenderMode(true);
    if (!inst.activate(rate, 1, BLOCK) || !inst.startProcessing())
        throw runtimeFailure("the plug-in does not run at " + std::to_string(rate) + " Hz");
    latency_ = inst.latency();
    audioThread_.emplace(inst.host());
}

void PluginPass::run(float* frames, uint32_t n) {
    for (uint32_t c = 0; c < channels_; ++c) {
        float* d = in_.f32(c);
        for (uint32_t i = 0; i < n; ++i) d[i] = frames[i * channels_ + c];
    }
    outEvents_.clear();
    oeqhost::process(inst_.plugin(), &in_, &out_, n, &noEvents_, &outEvents_, processed_);
    processed_ += n;
    for (uint32_t c = 0; c < channels_; ++c) {
        const float* d = out_.f32(c);
        for (uint32_t i = 0; i < n; ++i) frames[i * channels_ + c] = d[i];
    }
}

void PluginPass::stop() { inst_.stopProcessing(); }

}  // namespace oeqcli
