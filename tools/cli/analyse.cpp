// ostrel-eq analyse: the long-term spectrum of a sound file before and after a setting, in the
// 1/6-octave bands of the editor's analyser, and what the setting changed.

#include "tools/cli/commands.h"
#include "tools/cli/playback.h"
#include "tools/cli/session.h"

#include "dsp/spectrum.h"

#include <algorithm>
#include <vector>

namespace oeqcli {

namespace {

struct AnalyseOptions {
    PluginOptions plugin;
    std::string in;
    bool csv = false;
    bool help = false;
};

AnalyseOptions parse(const Args& args) {
    AnalyseOptions o;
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
        } else if (a == "--csv") {
            o.csv = true;
        } else if (!takePluginOption(args, i, o.plugin)) {
            throw usageFailure("unknown option '" + a + "'");
        }
    }
    if (o.help) return o;
    if (files.empty()) throw usageFailure("needs an input file");
    if (files.size() > 1) throw usageFailure("takes one file, not " + std::to_string(files.size()));
    o.in = files[0];
    return o;
}

// Frames [from, n) of interleaved audio, mixed to the mean of the channels, into the spectrum.
void pushMean(oeq::Spectrum& s, const float* frames, uint32_t channels, uint32_t from, uint32_t n, float* mono) {
    const float scale = 1.0f / static_cast<float>(channels);
    for (uint32_t i = from; i < n; ++i) {
        float sum = 0.0f;
        for (uint32_t c = 0; c < channels; ++c) sum += frames[i * channels + c];
        mono[i - from] = sum * scale;
    }
    s.push(mono, n - from);
}

struct Spectra {
    oeq::Spectrum before, after;
    int64_t nonFinite;
};

// The whole file as it is and as the plug-in plays it, the output aligned with the input so
// that both spectra cover the same stretch of the music.
Spectra analyse(const AnalyseOptions& o) {
    SF_INFO info{};
    SndFile in = openInput(o.in, info);
    const uint32_t channels = static_cast<uint32_t>(info.channels);

    Session session(pluginPath(o.plugin.plugin));
    oeqhost::Instance& inst = session.instance();
    applySettings(inst, o.plugin);
    PluginPass pass(inst, info.samplerate, channels);

    Spectra result{oeq::Spectrum(info.samplerate, oeq::Spectrum::Mode::Average),
                   oeq::Spectrum(info.samplerate, oeq::Spectrum::Mode::Average), 0};
    SampleIo io(info.format, info.channels);
    std::vector<float> frames(static_cast<size_t>(BLOCK) * channels), mono(BLOCK);

    // As render --align: `latency` zero frames after the input, the first `latency` output
    // frames left out.
    int64_t toDrop = pass.latency(), tail = pass.latency();
    const bool lengthKnown = info.frames > 0 && info.frames < SF_COUNT_MAX / 2;
    Progress progress("analysing", lengthKnown ? info.frames + tail : 0);

    auto run = [&](uint32_t n, bool input) {
        if (input) pushMean(result.before, frames.data(), channels, 0, n, mono.data());
        pass.run(frames.data(), n);
        const uint32_t skip = static_cast<uint32_t>(std::min<int64_t>(toDrop, n));
        toDrop -= skip;
        pushMean(result.after, frames.data(), channels, skip, n, mono.data());
        progress.update(pass.processed());
    };

    for (sf_count_t n; (n = io.read(in.f, frames.data(), BLOCK)) > 0;) run(static_cast<uint32_t>(n), true);
    if (sf_error(in.f) != SF_ERR_NO_ERROR) throw runtimeFailure("cannot read " + o.in + ": " + sf_strerror(in.f));
    while (tail > 0) {
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(tail, BLOCK));
        std::fill(frames.begin(), frames.end(), 0.0f);
        run(n, false);
        tail -= n;
    }
    pass.stop();

    if (result.before.frames() == 0)
        throw runtimeFailure(o.in + " is shorter than one analysis frame (" + std::to_string(result.before.size()) +
                             " samples at " + std::to_string(info.samplerate) + " Hz)");
    result.nonFinite = io.nonFinite();
    return result;
}

}  // namespace

int runAnalyse(const Args& args) {
    try {
        const AnalyseOptions o = parse(args);
        if (o.help) {
            printUsage(stdout);
            return EXIT_OK;
        }
        const Spectra s = analyse(o);
        if (s.nonFinite)
            std::fprintf(stderr, "ostrel-eq: warning: %lld non-finite input samples were treated as silence\n",
                         static_cast<long long>(s.nonFinite));

        if (o.csv)
            std::printf("frequency_hz,before_db,after_db,difference_db\n");
        else
            std::printf("%10s  %9s  %9s  %9s\n", "freq_hz", "before_db", "after_db", "diff_db");
        for (double f : oeq::Spectrum::sixthOctaveCentres(20.0, 20000.0)) {
            const double before = s.before.bandDb(f), after = s.after.bandDb(f);
            std::printf(o.csv ? "%.3f,%.6f,%.6f,%.6f\n" : "%10.3f  %9.4f  %9.4f  %9.4f\n", f, before, after,
                        after - before);
        }
        return EXIT_OK;
    } catch (Failure& f) {
        f.message = "analyse: " + f.message;
        return report(f);
    }
}

}  // namespace oeqcli
