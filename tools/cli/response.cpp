// ostrel-eq response: the curve the editor's graph draws, for a setting given on the command line.

#include "tools/cli/commands.h"
#include "tools/cli/session.h"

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
            else if (!takePluginOption(args, i, po))
                throw usageFailure("unknown option '" + a + "'");
        }
        Session session(pluginPath(po.plugin));
        applySettings(session.instance(), po);
        double db[oeq::RESPONSE_POINTS];
        double v[oeq::PARAM_COUNT];
        paramValues(session.instance(), v);
        oeq::responseCurve(oeq::settingFromValues(v), db);

        if (csv)
            std::printf("frequency_hz,response_db\n");
        else
            std::printf("%10s  %9s\n", "freq_hz", "db");
        for (int i = 0; i < oeq::RESPONSE_POINTS; ++i)
            std::printf(csv ? "%.3f,%.6f\n" : "%10.3f  %9.4f\n", oeq::responseFreq(i), db[i]);
        return EXIT_OK;
    } catch (Failure& f) {
        f.message = "response: " + f.message;
        return report(f);
    }
}

}  // namespace oeqcli
