// ostrel-eq render: a sound file through the plug-in, block by block, as a host would play it,
// into the kind of file the output's name says.

#include "tools/cli/commands.h"
#include "tools/cli/pending_file.h"
#include "tools/cli/playback.h"
#include "tools/cli/progress.h"
#include "tools/cli/session.h"
#include "tools/cli/sound_format.h"

#include <sndfile.h>

#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace oeqcli {

namespace {

struct RenderOptions {
    PluginOptions plugin;
    std::string in, out, saveState;
    bool align = false;
    bool help = false;
};

RenderOptions parse(const Args& args) {
    RenderOptions o;
    const std::vector<std::string> files = splitArgs(args, o.help, [&](const std::string& a, size_t& i) {
        if (a != "--align")
            return takePluginOption(args, i, o.plugin) || takePhaseOption(args, i, o.plugin.phase) ||
                   optionValue(args, i, "--save-state", o.saveState);
        o.align = true;
        return true;
    });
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

// Returns the number of input samples the plug-in took as silence.
int64_t render(const RenderOptions& o) {
    if (sameFile(o.in, o.out)) throw badArgument("the output " + o.out + " is the input file; choose another name");
    if (!o.saveState.empty() && (sameFile(o.saveState, o.in) || sameFile(o.saveState, o.out)))
        throw badArgument("--save-state " + o.saveState + " names one of the audio files");

    SF_INFO inInfo{};
    SndFile in = openInput(o.in, inInfo);
    const uint32_t channels = static_cast<uint32_t>(inInfo.channels);
    const OutputFormat format = outputFormat(o.out, inInfo);
    SF_INFO outInfo{};
    outInfo.samplerate = inInfo.samplerate;
    outInfo.channels = inInfo.channels;
    outInfo.format = format.format;
    if (!sf_format_check(&outInfo)) throw runtimeFailure("libsndfile cannot write files in the format of " + o.in);

    Session session(pluginPath(o.plugin.plugin), *o.plugin.edition);
    oeqhost::Instance& inst = session.instance();
    applySettings(inst, o.plugin);
    PluginPass pass(inst, inInfo.samplerate, channels);
    const int64_t latency = pass.latency();

    PendingFile outFile(o.out);
    SndFile out(sf_open_fd(outFile.fd(), SFM_WRITE, &outInfo, SF_FALSE));
    if (!out.f) throw runtimeFailure("cannot write " + o.out + ": " + sf_strerror(nullptr));

    // Said before the render, which the user may then stop.
    for (const std::string& w : format.warnings) warn(w);

    SampleIo reader(inInfo.format, inInfo.channels), writer(outInfo.format, outInfo.channels);
    std::vector<float> frames(static_cast<size_t>(BLOCK) * channels);

    // Aligned output feeds `latency` zero frames after the input and drops the first `latency`
    // output frames, so both files have the same length and sample i faces sample i.
    int64_t toDrop = o.align ? latency : 0, tail = o.align ? latency : 0;
    const int64_t length = knownFrames(inInfo);
    Progress progress("rendering", length ? length + tail : 0);

    auto run = [&](uint32_t n) {
        pass.run(frames.data(), n);
        const int64_t skip = std::min<int64_t>(toDrop, n);
        toDrop -= skip;
        const sf_count_t keep = n - skip;
        if (keep > 0 && writer.write(out.f, frames.data() + skip * channels, keep) != keep)
            throw runtimeFailure("cannot write " + o.out + ": " + sf_strerror(out.f));
        progress.update(pass.processed());
    };

    for (sf_count_t n; (n = reader.read(in.f, frames.data(), BLOCK)) > 0;) run(static_cast<uint32_t>(n));
    if (sf_error(in.f) != SF_ERR_NO_ERROR) throw runtimeFailure("cannot read " + o.in + ": " + sf_strerror(in.f));
    while (tail > 0) {
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(tail, BLOCK));
        std::fill(frames.begin(), frames.end(), 0.0f);
        run(n);
        tail -= n;
    }
    pass.stop();
    progress.finish();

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
    return reader.nonFinite();
}

}  // namespace

int runRender(const Args& args) {
    try {
        const RenderOptions o = parse(args);
        if (o.help) {
            printUsage(stdout);
            return EXIT_OK;
        }
        warnNonFinite(render(o));
        return EXIT_OK;
    } catch (Failure& f) {
        f.message = "render: " + f.message;
        return report(f);
    }
}

}  // namespace oeqcli
