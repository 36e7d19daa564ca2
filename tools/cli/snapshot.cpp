// ostrel-eq snapshot: one editor frame painted into an image and saved as PNG. The
// editor object paints into any cairo surface, so no X server is needed. With --analyse
// the frame shows the analyser with a sound file's long-term spectra before and after
// the setting; for an edition with two control sets, the spectra of the two halves the
// sets shape (mid and side, or left and right) after it.
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/numtext.h"
#include "core/params.h"
#include "core/state_text.h"
#include "dsp/response.h"
#include "dsp/spectrum.h"
#include "gui/editor_size.h"
#include "gui/gui.h"
#include "gui/layout.h"
#include "gui/panel_image.h"
#include "tools/cli/commands.h"
#include "tools/cli/long_term.h"
#include "tools/cli/pending_file.h"
#include "tools/cli/playback.h"
#include "tools/cli/progress.h"
#include "tools/cli/session.h"

namespace oeqcli {

namespace {

cairo_status_t writeToFd(void* closure, const unsigned char* data, unsigned int length) {
    return writeAll(*static_cast<int*>(closure), data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

int parseWidth(const std::string& text) {
    const char* end = nullptr;
    const long w = oeq::readInteger(text.c_str(), &end);
    if (text.empty() || *end != '\0' || w < oeqgui::EDITOR_MIN_W || w > oeqgui::EDITOR_MAX_W)
        throw usageFailure("--width takes a whole number of pixels from 700 to 2600, not '" + text + "'");
    return static_cast<int>(w);
}

}  // namespace

int runSnapshot(const Args& args) {
    try {
        PluginOptions po;
        int width = static_cast<int>(oeqgui::EDITOR_DEFAULT_W);
        std::string out, value, analyse;
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "--help" || a == "-h") {
                printUsage(stdout);
                return EXIT_OK;
            }
            if (optionValue(args, i, "--width", value))
                width = parseWidth(value);
            else if (optionValue(args, i, "--analyse", value))
                analyse = value;
            else if (takePluginOption(args, i, po) || takePhaseOption(args, i, po.phase))
                continue;
            else if (!a.empty() && a[0] == '-')
                throw usageFailure("unknown option '" + a + "'");
            else if (out.empty())
                out = a;
            else
                throw usageFailure("more than one output file given");
        }
        if (out.empty()) throw usageFailure("snapshot needs an output file OUT.png");

        // The plug-in parses and clamps the settings; the frame shows what it holds.
        Session session(pluginPath(po.plugin), *po.edition);
        applySettings(session.instance(), po);
        double values[oeq::MAX_PARAMS];
        paramValues(session.instance(), values);

        const oeq::Edition& edition = session.edition();
        oeqgui::Gui gui;
        gui.edition = &edition;
        const oeqgui::EditorSize size = oeqgui::editorSizeFor(edition, width);
        gui.width = static_cast<int32_t>(size.w);
        gui.height = static_cast<int32_t>(size.h);
        gui.getParam = [&values, &edition](int id) { return id >= 0 && id < edition.paramCount ? values[id] : 0.0; };
        gui.setParam = [](int, double) {};
        gui.curves = [&values](std::vector<double>& now, std::vector<double>& flat) {
            oeq::responseCurves(oeq::settingFromValues(values, 0), now, flat);
        };
        if (edition.sets == 2)
            gui.secondCurve = [&values](std::vector<double>& now) {
                now.resize(oeq::RESPONSE_POINTS);
                oeq::responseCurve(oeq::settingFromValues(values, 1), now.data());
            };
        // LINEAR as the state holds it, and the linear mode's latency at the rate a host
        // most often runs.
        const oeq::Phase phase = phaseOf(session.instance());
        gui.getPhase = [phase] { return phase; };
        gui.setPhase = [](oeq::Phase) {};
        gui.linearLatency = [] { return oeq::latencyOf(oeq::Phase::Linear, 48000.0) / 48000.0; };
        gui.panel = oeqgui::frontsPicture(edition);
        // A/B as the plug-in's state has it: which slot is heard, and whether the other differs.
        oeq::KeptSetting kept;
        std::string state;
        if (session.instance().saveState(state)) {
            std::atomic<double> scratch[oeq::MAX_PARAMS];
            oeq::parseState(edition, state.data(), state.size(), scratch, &kept);
        }
        gui.getKept = [&kept](oeq::KeptSetting& k) {
            k = kept;
            return true;
        };
        gui.setKept = [](const oeq::KeptSetting&) {};
        // A picture of the editor at work, not of one just opened.
        gui.match.skipIntro();
        if (!analyse.empty()) {
            Progress progress("analysing", soundFrames(analyse));
            LongTerm spectra = analyseFile(session.instance(), analyse, edition, progress);
            progress.finish();
            // Two sets: what each set makes of its half of the signal.
            if (edition.sets == 2 && spectra.secondAfter)
                gui.analyser.hold(std::move(spectra.after), std::move(*spectra.secondAfter));
            else
                gui.analyser.hold(std::move(spectra.before), std::move(spectra.after));
        }

        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, gui.width, gui.height);
        cairo_t* cr = cairo_create(image);
        gui.drawTo(cr);
        cairo_destroy(cr);
        cairo_surface_flush(image);

        PendingFile file(out);
        int fd = file.fd();
        const cairo_status_t status = cairo_surface_write_to_png_stream(image, writeToFd, &fd);
        cairo_surface_destroy(image);
        if (status != CAIRO_STATUS_SUCCESS)
            throw runtimeFailure("cannot write " + out + ": " + cairo_status_to_string(status));
        file.commit();
        std::fprintf(stderr, "wrote %s (%d x %d)\n", out.c_str(), gui.width, gui.height);
        return EXIT_OK;
    } catch (Failure& f) {
        f.message = "snapshot: " + f.message;
        return report(f);
    }
}

}  // namespace oeqcli
