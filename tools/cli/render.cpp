// ostrel-eq render: a sound file through the plug-in, block by block, as a host would play it.

#include "tools/cli/commands.h"
#include "tools/cli/pending_file.h"
#include "tools/cli/session.h"

#include "host/audio.h"
#include "host/events.h"
#include "host/process.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace oeqcli {

namespace {

constexpr uint32_t BLOCK = 512;

struct RenderOptions {
    PluginOptions plugin;
    std::string in, out, saveState;
    bool align = false;
    bool help = false;
};

RenderOptions parse(const Args& args) {
    RenderOptions o;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a.empty() || a[0] != '-') {
            files.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--align") {
            o.align = true;
        } else if (!takePluginOption(args, i, o.plugin) && !optionValue(args, i, "--save-state", o.saveState)) {
            throw usageFailure("unknown option '" + a + "'");
        }
    }
    if (o.help) return o;
    if (files.size() < 2) throw usageFailure("needs an input file and an output file");
    if (files.size() > 2) throw usageFailure("takes two files, not " + std::to_string(files.size()));
    o.in = files[0];
    o.out = files[1];
    return o;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat x {}, y {};
    return a == b || (stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino);
}

struct SndFile {
    SNDFILE* f;
    explicit SndFile(SNDFILE* file) : f(file) {}
    ~SndFile() {
        if (f) sf_close(f);
    }
    SndFile(const SndFile&) = delete;
    SndFile& operator=(const SndFile&) = delete;
};

// Word length of a file's integer samples; 0 when they are floating point or a codec decodes to float.
int wordBits(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_VORBIS:
        case SF_FORMAT_OPUS:
        case SF_FORMAT_MPEG_LAYER_I:
        case SF_FORMAT_MPEG_LAYER_II:
        case SF_FORMAT_MPEG_LAYER_III:
            return 0;
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return 8;
        case SF_FORMAT_DWVW_12:
            return 12;
        case SF_FORMAT_ALAC_20:
            return 20;
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_DWVW_24:
        case SF_FORMAT_ALAC_24:
            return 24;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_ALAC_32:
            return 32;
        default:
            return 16;  // 16-bit PCM, and the companded and ADPCM codecs, which carry no more
    }
}

// Moves samples between a file and interleaved floats. Integer files go through libsndfile's
// 32-bit integer interface: its float interface reads with a scale of 1/32768 but writes with
// 32767, which would move every sample that passes through unchanged by up to one step. Here an
// unchanged sample comes back bit for bit and a changed one is rounded to the file's word length.
// Floating-point samples are read as they are stored, and those the plug-in takes as silence
// (NaN, infinities, doubles beyond the float range) are counted on the way.
class SampleIo {
public:
    SampleIo(int format, int channels)
        : bits_(wordBits(format)), doubles_((format & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE), channels_(channels) {}

    int64_t nonFinite() const { return nonFinite_; }

    sf_count_t read(SNDFILE* f, float* frames, sf_count_t n) {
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

    sf_count_t write(SNDFILE* f, const float* frames, sf_count_t n) {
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

private:
    // Converting a double beyond the float range is undefined; it becomes the infinity that
    // libsndfile's own conversion would give.
    float narrow(double d) {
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

    int bits_;
    bool doubles_;
    int channels_;
    std::vector<int> ints_;
    std::vector<double> wide_;
    int64_t nonFinite_ = 0;
};

// A host that can switch the plug-in's ports does so before activation; a mono file then meets
// mono ports instead of a stereo pair that would have to be faked.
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

// Drawn only for a person watching: a redirected stderr gets no carriage-return noise.
class Progress {
public:
    explicit Progress(int64_t total) : on_(total > 0 && isatty(STDERR_FILENO)), total_(total) {}
    ~Progress() {
        if (shown_ >= 0) std::fputc('\n', stderr);
    }
    void update(int64_t done) {
        if (!on_) return;
        const int pct = static_cast<int>(std::min<int64_t>(100, done * 100 / total_));
        if (pct == shown_) return;
        shown_ = pct;
        const int width = 40, filled = pct * width / 100;
        std::fprintf(stderr, "\rrendering [%s%s] %3d%%", std::string(filled, '#').c_str(),
                     std::string(width - filled, '.').c_str(), pct);
        std::fflush(stderr);
    }

private:
    bool on_;
    int64_t total_;
    int shown_ = -1;
};

// Returns the number of input samples the plug-in took as silence.
int64_t render(const RenderOptions& o) {
    if (sameFile(o.in, o.out)) throw badArgument("the output " + o.out + " is the input file; choose another name");
    if (!o.saveState.empty() && (sameFile(o.saveState, o.in) || sameFile(o.saveState, o.out)))
        throw badArgument("--save-state " + o.saveState + " names one of the audio files");

    // libsndfile's own text for a missing file is vaguer than the system's.
    if (access(o.in.c_str(), R_OK) != 0) throw runtimeFailure("cannot read " + o.in + ": " + std::strerror(errno));
    SF_INFO inInfo{};
    SndFile in(sf_open(o.in.c_str(), SFM_READ, &inInfo));
    if (!in.f) throw runtimeFailure("cannot read " + o.in + ": " + sf_strerror(nullptr));
    if (inInfo.channels > 2)
        throw runtimeFailure(o.in + " has " + std::to_string(inInfo.channels) +
                             " channels; only mono and stereo files can be rendered");
    const uint32_t channels = static_cast<uint32_t>(inInfo.channels);
    SF_INFO outInfo{};
    outInfo.samplerate = inInfo.samplerate;
    outInfo.channels = inInfo.channels;
    outInfo.format = inInfo.format;
    if (!sf_format_check(&outInfo)) throw runtimeFailure("libsndfile cannot write files in the format of " + o.in);

    Session session(pluginPath(o.plugin.plugin));
    oeqhost::Instance& inst = session.instance();
    applySettings(inst, o.plugin);
    configurePorts(inst, channels);
    if (!inst.activate(inInfo.samplerate, 1, BLOCK) || !inst.startProcessing())
        throw runtimeFailure("the plug-in does not run at " + std::to_string(inInfo.samplerate) + " Hz");
    // The latency depends on the rate, so it is known only now.
    const int64_t latency = inst.latency();

    PendingFile outFile(o.out);
    SndFile out(sf_open_fd(outFile.fd(), SFM_WRITE, &outInfo, SF_FALSE));
    if (!out.f) throw runtimeFailure("cannot write " + o.out + ": " + sf_strerror(nullptr));

    SampleIo io(inInfo.format, inInfo.channels);
    std::vector<float> frames(static_cast<size_t>(BLOCK) * channels);
    oeqhost::AudioBuffer inBuf(channels, BLOCK), outBuf(channels, BLOCK);
    oeqhost::InputEvents noEvents;
    oeqhost::OutputEvents outEvents;
    oeqhost::Host::AudioThreadScope audioThread(inst.host());

    // Aligned output feeds `latency` zero frames after the input and drops the first `latency`
    // output frames, so both files have the same length and sample i faces sample i.
    int64_t toDrop = o.align ? latency : 0, tail = o.align ? latency : 0, processed = 0;
    const bool lengthKnown = inInfo.frames > 0 && inInfo.frames < SF_COUNT_MAX / 2;
    Progress progress(lengthKnown ? inInfo.frames + tail : 0);

    auto run = [&](uint32_t n) {
        for (uint32_t c = 0; c < channels; ++c) {
            float* d = inBuf.f32(c);
            for (uint32_t i = 0; i < n; ++i) d[i] = frames[i * channels + c];
        }
        outEvents.clear();
        oeqhost::process(inst.plugin(), &inBuf, &outBuf, n, &noEvents, &outEvents, processed);
        processed += n;
        for (uint32_t c = 0; c < channels; ++c) {
            const float* d = outBuf.f32(c);
            for (uint32_t i = 0; i < n; ++i) frames[i * channels + c] = d[i];
        }
        const int64_t skip = std::min<int64_t>(toDrop, n);
        toDrop -= skip;
        const sf_count_t keep = n - skip;
        if (keep > 0 && io.write(out.f, frames.data() + skip * channels, keep) != keep)
            throw runtimeFailure("cannot write " + o.out + ": " + sf_strerror(out.f));
        progress.update(processed);
    };

    for (sf_count_t n; (n = io.read(in.f, frames.data(), BLOCK)) > 0;) run(static_cast<uint32_t>(n));
    if (sf_error(in.f) != SF_ERR_NO_ERROR) throw runtimeFailure("cannot read " + o.in + ": " + sf_strerror(in.f));
    while (tail > 0) {
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(tail, BLOCK));
        std::fill(frames.begin(), frames.end(), 0.0f);
        run(n);
        tail -= n;
    }
    inst.stopProcessing();

    const int closed = sf_close(out.f);
    out.f = nullptr;
    if (closed != 0) throw runtimeFailure("cannot write " + o.out + ": " + sf_error_number(closed));

    std::optional<PendingFile> stateFile;
    if (!o.saveState.empty()) {
        std::string text;
        if (!inst.saveState(text)) throw runtimeFailure("the plug-in did not save its state");
        stateFile.emplace(o.saveState);
        stateFile->write(text);
    }
    // Both files or neither: a state without its audio, or the reverse, would be half a result.
    commitAll({&outFile, stateFile ? &*stateFile : nullptr});
    return io.nonFinite();
}

}  // namespace

int runRender(const Args& args) {
    try {
        const RenderOptions o = parse(args);
        if (o.help) {
            printUsage(stdout);
            return EXIT_OK;
        }
        if (const int64_t silenced = render(o))
            std::fprintf(stderr, "ostrel-eq: warning: %lld non-finite input samples were treated as silence\n",
                         static_cast<long long>(silenced));
        return EXIT_OK;
    } catch (Failure& f) {
        f.message = "render: " + f.message;
        return report(f);
    }
}

}  // namespace oeqcli
