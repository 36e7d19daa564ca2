// Cost of the editor: whole frames painted into an image surface as presentFrame
// composes them (with and without the scaled panel and the curves cached), and a
// timer tick of an open editor in a private X server when nothing changed.
#include <benchmark/benchmark.h>
// GoogleTest before Xlib: Xlib's macros break its headers.
#include "tests/support/xserver.h"

#include <cairo.h>

#include <cstdio>
#include <memory>
#include <string>

#include "dsp/response.h"
#include "gui/gui.h"
#include "gui/panel_image.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/module.h"
#include "host/x11.h"
#include "plugin/params.h"

namespace {

struct Frame {
    double values[PARAM_COUNT];
    oeqgui::Gui gui;
    cairo_surface_t* target;

    explicit Frame(int width) {
        for (int i = 0; i < PARAM_COUNT; ++i) values[i] = PD[i].def;
        values[0] = 2.5;  // a curve that is not flat
        values[7] = 7.0;
        values[8] = -3.0;
        gui.width = width;
        gui.height = width * 990 / 2000;
        gui.getParam = [this](int id) { return values[id]; };
        gui.setParam = [this](int id, double v) { values[id] = v; };
        gui.statusText = [] { return std::string("CPU 0.4 % of one core \xC2\xB7 2x internal rate \xC2\xB7 48000 Hz"); };
        gui.curves = [this](std::vector<double>& now, std::vector<double>& flat) {
            oeq::responseCurves(settingFromValues(values), now, flat);
        };
        gui.panel = oeqgui::decodePanel();
        target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, gui.width, gui.height);
    }
    ~Frame() { cairo_surface_destroy(target); }

    void paint() {
        cairo_t* cr = cairo_create(target);
        cairo_push_group(cr);
        gui.drawTo(cr);
        cairo_pop_group_to_source(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
    }
};

// Everything from scratch: the panel rescaled and the curves recomputed.
void BM_FrameFull(benchmark::State& state) {
    Frame f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.gui.panelScaledAt = 0.0;
        f.gui.curveKey.clear();
        f.paint();
    }
}
BENCHMARK(BM_FrameFull)->Arg(1400)->Arg(2600)->Unit(benchmark::kMillisecond);

// A repaint on hover or a status change: panel and curves cached.
void BM_FrameCached(benchmark::State& state) {
    Frame f(static_cast<int>(state.range(0)));
    f.paint();
    for (auto _ : state) {
        f.gui.hover = f.gui.hover == 0 ? 1 : 0;
        f.paint();
    }
}
BENCHMARK(BM_FrameCached)->Arg(1400)->Arg(2600)->Unit(benchmark::kMillisecond);

// A timer tick of an open editor through the real .clap when nothing changed.
void BM_IdleTick(benchmark::State& state) {
    std::unique_ptr<oeqtest::XServer> server;
    try {
        server = std::make_unique<oeqtest::XServer>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    std::string error;
    auto module = oeqhost::Module::load(OEQ_PLUGIN_PATH, error);
    if (!module) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        oeqhost::Host host;
        oeqhost::ParentWindow parent(1600, 900);
        oeqhost::Instance inst(*module, host);
        const auto* gui = inst.ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
        gui->create(inst.plugin(), CLAP_WINDOW_API_X11, false);
        clap_window_t w{CLAP_WINDOW_API_X11, {}};
        w.x11 = parent.id();
        gui->set_parent(inst.plugin(), &w);
        gui->show(inst.plugin());
        for (int i = 0; i < 30; ++i) host.fireTimers(inst.plugin());  // expose handled, status settled
        for (auto _ : state) host.fireTimers(inst.plugin());
        gui->destroy(inst.plugin());
    }
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond);

}  // namespace
