// ostrel-eq analyse: the long-term spectrum of a sound file before and after a setting, in the
// 1/6-octave bands of the editor's analyser, and what the setting changed.

#include "tools/cli/commands.h"
#include "tools/cli/long_term.h"
#include "tools/cli/playback.h"
#include "tools/cli/progress.h"
#include "tools/cli/session.h"

#include "core/numtext.h"
#include "dsp/spectrum.h"

#include <cctype>
#include <string>
#include <vector>

namespace oeqcli {

namespace {

// Measures how a setting reshapes a sound file's long-term spectrum. `runAnalyse` parses the
// arguments into these options, loads the plug-in with the chosen settings into a `Session`, and
// runs the file through it with a progress display. It then prints one row per 1/6-octave centre
// from 20 Hz to 20 kHz, as aligned text or CSV. Each row holds the before, after and difference
// levels in dB for each control set.
struct AnalyseOptions {
    PluginOptions plugin;
    std::string in;
    bool csv = false;
    bool help = false;
};

AnalyseOptions parse(const Args& args) {
    AnalyseOptions o;
    // The callback claims `--csv` itself; any other argument is offered first to the plug-in
    // options and then to the phase options.
    const std::vector<std::string> files = splitArgs(args, o.help, [&](const std::string& a, size_t& i) {
        if (a != "--csv") return takePluginOption(args, i, o.plugin) || takePhaseOption(args, i, o.plugin.phase);
        o.csv = true;
        return true;
    });
    // Help returns before the file count is checked, so `--help` with no file still succeeds.
    if (o.help) return o;
    if (files.empty()) throw usageFailure("needs an input file");
    if (files.size() > 1) throw usageFailure("takes one file, not " + std::to_string(files.size()));
    o.in = files[0];
    return o;
}

}  // namespace

int runAnalyse(const Args& args) {
    try {
        const AnalyseOptions o = parse(args);
        if (o.help) {
            printUsage(stdout);
            return EXIT_OK;
        }
        const oeq::Edition& e = *o.plugin.edition;
        Session session(pluginPath(o.plugin.plugin), e);
        applySettings(session.instance(), o.plugin);
        Progress progress("analysing", soundFrames(o.in));
        const LongTerm s = analyseFile(session.instance(), o.in, e, progress);
        progress.finish();
        warnNonFinite(s.nonFinite);

        // With two control sets, each half of the signal apart: mid and side, or left and right.
        struct Column {
            std::string name;
            const oeq::Spectrum *before, *after;
        };
        std::vector<Column> columns;
        // One control set gives one column group with no prefix. Two sets give groups prefixed by
        // the lower-cased set label, so a label "Mid" yields "mid_before_db".
        if (e.sets == 1) {
            columns.push_back({"", &s.before, &s.after});
        } else {
            for (int k = 0; k < 2; ++k) {
                std::string name = e.setLabel[k];
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                columns.push_back({name + "_", k ? s.secondBefore.get() : &s.before, k ? s.secondAfter.get() : &s.after});
            }
        }
        // The CSV format string has no conversion, so the "freq_hz" argument is only used by the
        // aligned header.
        std::printf(o.csv ? "frequency_hz" : "%10s", "freq_hz");
        for (const Column& c : columns)
            if (o.csv)
                std::printf(",%sbefore_db,%safter_db,%sdifference_db", c.name.c_str(), c.name.c_str(), c.name.c_str());
            else
                std::printf("  %14s  %14s  %14s", (c.name + "before_db").c_str(), (c.name + "after_db").c_str(),
                            (c.name + "diff_db").c_str());
        std::printf("\n");
        for (double f : oeq::Spectrum::sixthOctaveCentres(20.0, 20000.0)) {
            oeq::printNumbers(stdout, o.csv ? "%.3f" : "%10.3f", f);
            for (const Column& c : columns) {
                const double before = c.before->bandDb(f), after = c.after->bandDb(f);
                // The difference is after minus before, so a boost shows as a positive number.
                oeq::printNumbers(stdout, o.csv ? ",%.6f,%.6f,%.6f" : "  %14.4f  %14.4f  %14.4f", before, after,
                                  after - before);
            }
            std::printf("\n");
        }
        return EXIT_OK;
    } catch (Failure& f) {
        // The command name is prefixed before `report` turns the failure into the exit code.
        f.message = "analyse: " + f.message;
        return report(f);
    }
}

}  // namespace oeqcli
