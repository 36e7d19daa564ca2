// ostrel-eq match: the setting of the panel's own controls that brings a mix toward a
// reference, printed as --set arguments in the values the plug-in shows.

#include "tools/cli/commands.h"
#include "tools/cli/long_term.h"
#include "tools/cli/pending_file.h"
#include "tools/cli/playback.h"
#include "tools/cli/progress.h"
#include "tools/cli/session.h"
#include "tools/cli/user_presets.h"

#include "core/match.h"
#include "core/numtext.h"
#include "dsp/spectrum.h"
#include "host/events.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

namespace oeqcli {

namespace {

// Everything the match command takes from its arguments. `amount` stays a percentage here and
// becomes a fraction only when the request is built; `keep` holds parameter names as typed, and
// runMatch checks them against the plug-in.
struct MatchOptions {
    PluginOptions plugin;
    std::string reference, in, saveState, savePreset;
    std::vector<std::string> keep;
    double amount = 100.0;
    bool csv = false, force = false;
    bool help = false;
};

double parseAmount(const std::string& text) {
    const char* end = nullptr;
    // Either a point or a comma may be the decimal mark, and spaces and one trailing percent sign
    // are allowed: "50", "50 %" and "37,5%" give 50, 50 and 37.5.
    const double v = oeq::readDecimal(text.c_str(), &end, oeq::Decimal::POINT_OR_COMMA);
    while (end && *end == ' ') ++end;
    // Rejects text with no number, any other trailing characters, and values outside 0 to 100.
    // Written as !(v >= 0 && v <= 100), the test also rejects a NaN.
    if (end == text.c_str() || (end && *end && std::strcmp(end, "%") != 0) || !(v >= 0.0 && v <= 100.0))
        throw usageFailure("--amount takes a percentage from 0 to 100, not '" + text + "'");
    return v;
}

MatchOptions parse(const Args& args) {
    MatchOptions o;
    std::string value;
    const std::vector<std::string> files = splitArgs(args, o.help, [&](const std::string& a, size_t& i) {
        // The assignment yields true, so the flag is set and the argument is reported as taken in
        // one step.
        if (a == "--csv") return o.csv = true;
        if (a == "--force") return o.force = true;
        if (optionValue(args, i, "--save-preset", o.savePreset)) return true;
        if (optionValue(args, i, "--amount", value)) {
            o.amount = parseAmount(value);
            return true;
        }
        // --keep may be given any number of times; each one adds a name.
        if (optionValue(args, i, "--keep", value)) {
            o.keep.push_back(value);
            return true;
        }
        return takePluginOption(args, i, o.plugin) || optionValue(args, i, "--save-state", o.saveState);
    });
    // With --help no files are needed, so the count check is skipped.
    if (o.help) return o;
    // The order is fixed: the first file is the reference and the second is the mix.
    if (files.size() != 2) throw usageFailure("needs a reference file and the mix, in that order");
    o.reference = files[0];
    o.in = files[1];
    return o;
}

// The lower-case name of a control set's half: "mid", "side", "left", "right".
std::string halfName(const oeq::Edition& e, int set) {
    std::string s = e.setLabel[set];
    // The cast through unsigned char keeps tolower defined for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The fit takes a second or two and cannot say how far it has come: it runs on a thread of its
// own while this one keeps the bar up, which shows it is fitting.
oeq::MatchResult fitWithProgress(const oeq::MatchRequest& request, Progress& progress) {
    progress.note("fitting");
    // The thread borrows `request` by reference. fit.get() below waits for it before this function
    // returns, so the request outlives the thread.
    std::future<oeq::MatchResult> fit = std::async(std::launch::async, [&request] { return oeq::matchTone(request); });
    while (fit.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) progress.refresh();
    return fit.get();
}

}  // namespace

int runMatch(const Args& args) {
    try {
        const MatchOptions o = parse(args);
        if (o.help) {
            printUsage(stdout);
            return EXIT_OK;
        }
        const oeq::Edition& e = *o.plugin.edition;
        Session session(pluginPath(o.plugin.plugin), e);
        oeqhost::Instance& inst = session.instance();
        // The plug-in options are applied before the values are read, so the fit starts from that
        // setting.
        applySettings(inst, o.plugin);

        oeq::MatchRequest request;
        request.edition = &e;
        request.amount = o.amount / 100.0;
        // The instance's current parameter values are the fit's starting point.
        paramValues(inst, request.values);
        for (const std::string& name : o.keep) {
            const std::optional<clap_id> id = inst.findParam(name);
            // Each --keep name must be one the plug-in knows. Its id is the index into
            // request.keep, which the listing below also uses to skip it.
            if (!id) throw badArgument("--keep: unknown parameter '" + name + "' (ostrel-eq info lists them)");
            request.keep[*id] = true;
        }

        // One bar over both files; it knows their lengths only when both headers tell them.
        const int64_t referenceFrames = soundFrames(o.reference), mixFrames = soundFrames(o.in);
        // The total is 0 when either header gives no length, and then no bar is shown. For
        // example, 480000 and 441000 frames give a total of 921000.
        Progress progress("matching", referenceFrames && mixFrames ? referenceFrames + mixFrames : 0);
        // Each file at its own rate: the bands are the same wherever they come from.
        const FileSpectra reference = analyseFileAlone(o.reference, e, progress);
        const FileSpectra mix = analyseFileAlone(o.in, e, progress);
        // The first spectrum feeds set 0. The second is used only when the edition has two sets.
        request.reference[0] = oeq::bandLevels(*reference.first);
        request.mix[0] = oeq::bandLevels(*mix.first);
        if (e.sets == 2) {
            request.reference[1] = oeq::bandLevels(*reference.second);
            request.mix[1] = oeq::bandLevels(*mix.second);
        }
        const oeq::MatchResult r = fitWithProgress(request, progress);
        // The bar is erased before anything is printed, including the warnings on the next line.
        progress.finish();
        for (const FileSpectra* f : {&reference, &mix}) warnNonFinite(f->nonFinite);

        // The plug-in takes the setting, so the texts and the saved state are its own.
        const auto* params = inst.ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
        oeqhost::InputEvents events;
        // One event for every parameter, output and listen included, goes into a single list. The
        // plug-in's output events are not read.
        for (int id = 0; id < e.paramCount; ++id) events.paramValue(static_cast<clap_id>(id), r.values[id]);
        oeqhost::OutputEvents ignored;
        params->flush(inst.plugin(), events.list(), ignored.list());

        if (o.csv) {
            // The CSV gains a half column only when the edition has two sets.
            std::printf(e.sets == 1 ? "frequency_hz,target_db,fitted_db\n" : "half,frequency_hz,target_db,fitted_db\n");
            for (int k = 0; k < e.sets; ++k)
                for (const auto& p : r.points[k]) {
                    if (e.sets == 2) std::printf("%s,", halfName(e, k).c_str());
                    oeq::printNumbers(stdout, "%.3f,%.4f,%.4f\n", p.hz, p.target, p.fitted);
                }
        } else {
            std::printf("Setting:\n ");
            for (int id = 0; id < e.paramCount; ++id) {
                const int role = e.role(id);
                // The output level, the listen control and any kept parameter are left out, so the
                // printed line holds only what the match sets.
                if (role == oeq::P_OUTPUT || role == oeq::ROLE_LISTEN || request.keep[id]) continue;
                clap_param_info_t info{};
                inst.paramInfo(static_cast<uint32_t>(id), info);
                // Each pair is quoted and uses the plug-in's own value text, so it can be passed
                // back as a --set argument.
                std::printf(" --set \"%s=%s\"", info.name, inst.valueText(static_cast<clap_id>(id), r.values[id]).c_str());
            }
            oeq::printNumbers(stdout,
                              "\nLevel: the reference is %+.1f dB against the mix over 100 Hz to 10 kHz; the match "
                              "leaves\n  level to you (the output level or the next stage).\n",
                              r.levelDb);
            std::printf("Fit: rms of the smoothed difference over 30 Hz to 16 kHz,");
            // Prints one clause per set, joined by semicolons. With two sets each clause starts
            // with its half's name, as in " mid: 2.10 dB before, 0.80 dB after; side: …".
            for (int k = 0; k < e.sets; ++k)
                oeq::printNumbers(stdout, "%s%s %.2f dB before, %.2f dB after", k ? ";" : "",
                                  e.sets == 2 ? (" " + halfName(e, k) + ":").c_str() : "", r.rmsBefore[k],
                                  r.rmsAfter[k]);
            std::printf("\n");
        }

        if (!o.saveState.empty() || !o.savePreset.empty()) {
            std::string text;
            // The state is taken once and serves both the state file and the preset.
            if (!inst.saveState(text)) throw runtimeFailure("the plug-in did not save its state");
            if (!o.saveState.empty()) {
                // The state file reaches its path only through commit, after all of it is written.
                PendingFile file(o.saveState);
                file.write(text);
                file.commit();
            }
            if (!o.savePreset.empty()) {
                oeq::PresetFile preset;
                preset.name = o.savePreset;
                preset.edition = &e;
                preset.description = "Tone match of " + o.in + " toward " + o.reference;
                preset.state = text;
                // --force is passed on to saveUserPreset unchanged.
                saveUserPreset(preset, o.force);
            }
        }
        return EXIT_OK;
    } catch (Failure& f) {
        // Every failure gets the command's name as a prefix; report's result becomes the exit
        // code.
        f.message = "match: " + f.message;
        return report(f);
    } catch (const std::invalid_argument& x) {
        // A std::invalid_argument from the calls above becomes a runtime failure with the same
        // prefix.
        return report(runtimeFailure(std::string("match: ") + x.what()));
    }
}

}  // namespace oeqcli
