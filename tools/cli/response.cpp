// ostrel-eq response: the curve the editor's graph draws, for a setting given on the command line.

#include "tools/cli/commands.h"
#include "tools/cli/session.h"

#include "core/numtext.h"
#include "core/params.h"
#include "dsp/response.h"


namespace oeqcli {

int runResponse(const Args& args) {
    try {
        PluginOptions po;
        bool csv = false;
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "--help" || a == "-h") {
                printUsage(stdout);
                return EXIT_OK;
            }
            if (a == "--csv")
                csv = true;
            else if (!takePluginOption(args, i, po) && !takePhaseOption(args, i, po.phase))
                throw usageFailure("unknown option '" + a + "'");
        }
        Session session(pluginPath(po.plugin), *po.edition);
        applySettings(session.instance(), po);
        double v[oeq::MAX_PARAMS];
        paramValues(session.instance(), v);
        // One curve per control set: the first is the mid's (or the left's), the second the side's.
        const int sets = session.edition().sets;
        double db[2][oeq::RESPONSE_POINTS];
        for (int k = 0; k < sets; ++k) oeq::responseCurve(oeq::settingFromValues(v, k), db[k]);

        if (sets == 1)
            std::printf(csv ? "frequency_hz,response_db\n" : "%10s  %9s\n", "freq_hz", "db");
        else
            std::printf(csv ? "frequency_hz,first_db,second_db\n" : "%10s  %9s  %9s\n", "freq_hz", "first_db", "second_db");
        for (int i = 0; i < oeq::RESPONSE_POINTS; ++i) {
            oeq::printNumbers(stdout, csv ? "%.3f" : "%10.3f", oeq::responseFreq(i));
            for (int k = 0; k < sets; ++k) oeq::printNumbers(stdout, csv ? ",%.6f" : "  %9.4f", db[k][i]);
            std::printf("\n");
        }
        return EXIT_OK;
    } catch (Failure& f) {
        f.message = "response: " + f.message;
        return report(f);
    }
}

}  // namespace oeqcli
