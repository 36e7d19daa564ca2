// ostrel-eq analyse: the long-term spectrum of a sound file before and after a setting, in the
// 1/6-octave bands of the editor's analyser, and what the setting changed.

#include "tools/cli/commands.h"
#include "tools/cli/long_term.h"
#include "tools/cli/session.h"

#include "dsp/spectrum.h"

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
    const std::vector<std::string> files = splitArgs(args, o.help, [&](const std::string& a, size_t& i) {
        if (a != "--csv") return takePluginOption(args, i, o.plugin);
        o.csv = true;
        return true;
    });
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
        Session session(pluginPath(o.plugin.plugin));
        applySettings(session.instance(), o.plugin);
        const LongTerm s = analyseFile(session.instance(), o.in);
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
