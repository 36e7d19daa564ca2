/*
 * Computes long-term average spectra of a sound file, both with and without the plug-in. Both
 * entry points read the file in blocks of BLOCK frames and hand each block to push, which turns
 * the frames into one or two mono signals and feeds Spectrum objects. analyseFile also runs every
 * block through a PluginPass and feeds the processed output, with the latency cut away, into the
 * after spectra. Either function throws when reading fails or the file is too short to fill one
 * analysis frame.
 */
#include "tools/cli/long_term.h"

#include <algorithm>
#include <vector>

#include "tools/cli/playback.h"

namespace oeqcli {

namespace {

// Frames [from, n) of interleaved audio into the spectra: the mean of the channels into the
// first alone, or an edition's two halves, mid and side or left and right (a mono file's one
// channel is both).
void push(oeq::Spectrum& first, oeq::Spectrum* second, oeq::Layout layout, const float* frames, uint32_t channels,
          uint32_t from, uint32_t n, float* a, float* b) {
    // The output goes into a and b from index 0 (k = i - from), so each needs room for n - from
    // floats. BLOCK-sized buffers are enough because n never exceeds BLOCK.
    for (uint32_t i = from; i < n; ++i) {
        // r is the last channel. In a mono file l and r are the same sample, which gives a silent
        // side, and the middle channels of a file with more than two are ignored.
        const float l = frames[i * channels], r = frames[i * channels + channels - 1];
        const uint32_t k = i - from;
        if (!second) {
            a[k] = channels > 1 ? 0.5f * (l + r) : l;
        } else if (layout == oeq::Layout::MidSide) {
            a[k] = 0.5f * (l + r);
            b[k] = 0.5f * (l - r);
        } else {
            a[k] = l;
            b[k] = r;
        }
    }
    first.push(a, n - from);
    if (second) second->push(b, n - from);
}

}  // namespace

LongTerm analyseFile(oeqhost::Instance& inst, const std::string& path, const oeq::Edition& edition, Progress& progress) {
    SF_INFO info{};
    SndFile in = openInput(path, info);
    const uint32_t channels = static_cast<uint32_t>(info.channels);
    PluginPass pass(inst, info.samplerate, channels);

    // All four spectra share the file's rate and the averaging mode.
    const auto spectrum = [&] { return oeq::Spectrum(info.samplerate, oeq::Spectrum::Mode::Average); };
    // The second-set spectra stay null unless the edition has two control sets.
    LongTerm result{spectrum(), spectrum(), nullptr, nullptr, 0};
    if (edition.sets == 2) {
        result.secondBefore = std::make_unique<oeq::Spectrum>(spectrum());
        result.secondAfter = std::make_unique<oeq::Spectrum>(spectrum());
    }
    SampleIo io(info.format, info.channels);
    // frames is reused for every block, and pass.run writes the plug-in's output over it.
    std::vector<float> frames(static_cast<size_t>(BLOCK) * channels), a(BLOCK), b(BLOCK);

    // As render --align: `latency` zero frames after the input, the first `latency` output
    // frames left out.
    int64_t toDrop = pass.latency(), tail = pass.latency();

    auto run = [&](uint32_t n, bool input) {
        if (input)
            push(result.before, result.secondBefore.get(), edition.layout, frames.data(), channels, 0, n, a.data(), b.data());
        pass.run(frames.data(), n);
        // For example, with a latency of 600 and blocks of 512, the first block pushes nothing and
        // leaves toDrop at 88. The second block then pushes frames 88 to 511.
        const uint32_t skip = static_cast<uint32_t>(std::min<int64_t>(toDrop, n));
        toDrop -= skip;
        push(result.after, result.secondAfter.get(), edition.layout, frames.data(), channels, skip, n, a.data(), b.data());
        if (input) progress.advance(n);
    };

    for (sf_count_t n; (n = io.read(in.f, frames.data(), BLOCK)) > 0;) run(static_cast<uint32_t>(n), true);
    if (sf_error(in.f) != SF_ERR_NO_ERROR) throw runtimeFailure("cannot read " + path + ": " + sf_strerror(in.f));
    // Feeds latency zero frames so that the last input samples come out of the plug-in. With input
    // false, the before spectrum and progress are left alone.
    while (tail > 0) {
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(tail, BLOCK));
        // The whole buffer is cleared because it still holds the previous block's output.
        std::fill(frames.begin(), frames.end(), 0.0f);
        run(n, false);
        tail -= n;
    }
    pass.stop();

    // Only the before spectrum is checked, because the after spectrum covers the same number of
    // frames.
    if (result.before.frames() == 0)
        throw runtimeFailure(path + " is shorter than one analysis frame (" + std::to_string(result.before.size()) +
                             " samples at " + std::to_string(info.samplerate) + " Hz)");
    result.nonFinite = io.nonFinite();
    return result;
}

// The same reading and splitting as analyseFile, but with no plug-in, no latency and no tail.
FileSpectra analyseFileAlone(const std::string& path, const oeq::Edition& edition, Progress& progress) {
    SF_INFO info{};
    SndFile in = openInput(path, info);
    const uint32_t channels = static_cast<uint32_t>(info.channels);
    FileSpectra result;
    result.first = std::make_unique<oeq::Spectrum>(info.samplerate, oeq::Spectrum::Mode::Average);
    if (edition.sets == 2) result.second = std::make_unique<oeq::Spectrum>(info.samplerate, oeq::Spectrum::Mode::Average);
    SampleIo io(info.format, info.channels);
    std::vector<float> frames(static_cast<size_t>(BLOCK) * channels), a(BLOCK), b(BLOCK);
    for (sf_count_t n; (n = io.read(in.f, frames.data(), BLOCK)) > 0;) {
        push(*result.first, result.second.get(), edition.layout, frames.data(), channels, 0, static_cast<uint32_t>(n),
             a.data(), b.data());
        progress.advance(n);
    }
    if (sf_error(in.f) != SF_ERR_NO_ERROR) throw runtimeFailure("cannot read " + path + ": " + sf_strerror(in.f));
    if (result.first->frames() == 0)
        throw runtimeFailure(path + " is shorter than one analysis frame (" + std::to_string(result.first->size()) +
                             " samples at " + std::to_string(info.samplerate) + " Hz)");
    result.nonFinite = io.nonFinite();
    return result;
}

}  // namespace oeqcli
