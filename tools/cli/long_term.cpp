#include "tools/cli/long_term.h"

#include <algorithm>
#include <vector>

#include "tools/cli/playback.h"

namespace oeqcli {

namespace {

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

}  // namespace

LongTerm analyseFile(oeqhost::Instance& inst, const std::string& path) {
    SF_INFO info{};
    SndFile in = openInput(path, info);
    const uint32_t channels = static_cast<uint32_t>(info.channels);
    PluginPass pass(inst, info.samplerate, channels);

    LongTerm result{oeq::Spectrum(info.samplerate, oeq::Spectrum::Mode::Average),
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
    if (sf_error(in.f) != SF_ERR_NO_ERROR) throw runtimeFailure("cannot read " + path + ": " + sf_strerror(in.f));
    while (tail > 0) {
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(tail, BLOCK));
        std::fill(frames.begin(), frames.end(), 0.0f);
        run(n, false);
        tail -= n;
    }
    pass.stop();

    if (result.before.frames() == 0)
        throw runtimeFailure(path + " is shorter than one analysis frame (" + std::to_string(result.before.size()) +
                             " samples at " + std::to_string(info.samplerate) + " Hz)");
    result.nonFinite = io.nonFinite();
    return result;
}


}  // namespace oeqcli
