// Cost of the editor: whole frames painted into an image surface as presentFrame
// composes them (with and without the scaled panel and the curves cached, with and
// without the analyser's spectrum), and a timer tick of an open editor in a private X
// server when nothing changed, and with the analyser on while music plays.
#include <benchmark/benchmark.h>
// GoogleTest before Xlib: Xlib's macros break its headers.
#include "tests/support/plugin_module.h"
#include "tests/support/xserver.h"

#include <cairo.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/params.h"
#include "dsp/response.h"
#include "dsp/spectrum.h"
#include "gui/editor_size.h"
#include "gui/gui.h"
#include "gui/panel_image.h"
#include "host/audio.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/process.h"
#include "host/x11.h"
#include "tests/support/private_config.h"

namespace {

struct Frame {
    double values[oeq::MAX_PARAMS];
    oeqgui::Gui gui;
    cairo_surface_t* target;

    explicit Frame(int width, const oeq::Edition& e = oeq::STEREO_EDITION) {
        for (int i = 0; i < e.paramCount; ++i) values[i] = e.params[i].def;
        values[0] = 2.5;  // a curve that is not flat
        values[7] = 7.0;
        values[8] = -3.0;
        if (e.sets == 2) values[oeq::SET_STRIDE + 11] = 3.0;  // and a second one
        gui.edition = &e;
        gui.width = width;
        gui.height = static_cast<int32_t>(oeqgui::editorSizeFor(e, width).h);
        gui.getParam = [this](int id) { return values[id]; };
        gui.setParam = [this](int id, double v) { values[id] = v; };
        gui.statusText = [] { return std::string("CPU 0.4 % of one core \xC2\xB7 2x internal rate \xC2\xB7 48000 Hz"); };
        gui.curves = [this](std::vector<double>& now, std::vector<double>& flat) {
            oeq::responseCurves(oeq::settingFromValues(values), now, flat);
        };
        gui.secondCurve = [this](std::vector<double>& now) {
            now.resize(oeq::RESPONSE_POINTS);
            oeq::responseCurve(oeq::settingFromValues(values, 1), now.data());
        };
        gui.panel = oeqgui::frontsPicture(e);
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

// The same for the M/S edition's editor: two fronts, two curves.
void BM_FrameFullMidSide(benchmark::State& state) {
    Frame f(static_cast<int>(state.range(0)), oeq::MS_EDITION);
    for (auto _ : state) {
        f.gui.panelScaledAt = 0.0;
        f.gui.curveKey.clear();
        f.paint();
    }
}
BENCHMARK(BM_FrameFullMidSide)->Arg(1400)->Arg(2600)->Unit(benchmark::kMillisecond);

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

void BM_FrameCachedMidSide(benchmark::State& state) {
    Frame f(static_cast<int>(state.range(0)), oeq::MS_EDITION);
    f.paint();
    for (auto _ : state) {
        f.gui.hover = f.gui.hover == 0 ? 101 : 0;  // the knob under the pointer moves between the fronts
        f.paint();
    }
}
BENCHMARK(BM_FrameCachedMidSide)->Arg(1400)->Arg(2600)->Unit(benchmark::kMillisecond);

// The editor of a real .clap instance open in a parent window of a private X server, as a
// host shows it; `error` says why not when it could not be had.
struct OpenEditor {
    std::unique_ptr<oeqtest::XServer> server;
    std::unique_ptr<oeqhost::Host> host;
    std::unique_ptr<oeqhost::ParentWindow> parent;
    std::unique_ptr<oeqhost::Instance> inst;
    const clap_plugin_gui_t* gui = nullptr;
    std::string error;

    // `playing`: activated and processing before the editor opens.
    explicit OpenEditor(bool playing) {
        try {
            server = std::make_unique<oeqtest::XServer>();
        } catch (const std::exception& e) {
            error = e.what();
            return;
        }
        oeqhost::Module* module = oeqtest::pluginModule(&error);
        if (!module) return;
        host = std::make_unique<oeqhost::Host>();
        parent = std::make_unique<oeqhost::ParentWindow>(1600, 900);
        inst = std::make_unique<oeqhost::Instance>(*module, *host);
        if (playing) {
            inst->activate(48000, 1, 400);
            inst->startProcessing();
        }
        gui = inst->ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
        gui->create(inst->plugin(), CLAP_WINDOW_API_X11, false);
        clap_window_t w{CLAP_WINDOW_API_X11, {}};
        w.x11 = parent->id();
        gui->set_parent(inst->plugin(), &w);
        gui->show(inst->plugin());
    }
    ~OpenEditor() {
        if (gui) gui->destroy(inst->plugin());
        inst.reset();  // before the host, the window and the server it uses
    }
    bool ok() const { return gui != nullptr; }
    void tick() { host->fireTimers(inst->plugin()); }
};

// A timer tick of an open editor through the real .clap when nothing changed.
void BM_IdleTick(benchmark::State& state) {
    OpenEditor e(false);
    if (!e.ok()) {
        state.SkipWithError(e.error.c_str());
        return;
    }
    for (int i = 0; i < 30; ++i) e.tick();  // expose handled, status settled
    for (auto _ : state) e.tick();
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond);

// Something like music for the analyser: noise falling about 4.5 dB per octave, made
// by a few one-pole low-passes of white noise.
class MusicLike {
public:
    float next() {
        const float w = dist_(rng_);
        float y = 0.0f;
        for (int i = 0; i < 4; ++i) {
            state_[i] += COEF[i] * (w - state_[i]);
            y += state_[i] * GAIN[i];
        }
        return 0.25f * y + 0.02f * w;
    }

private:
    static constexpr float COEF[4] = {0.002f, 0.01f, 0.05f, 0.25f};
    static constexpr float GAIN[4] = {6.0f, 3.0f, 1.5f, 0.7f};
    std::mt19937 rng_{7};
    std::uniform_real_distribution<float> dist_{-1.0f, 1.0f};
    float state_[4] = {};
};

// A whole frame with the analyser's spectrum behind the curves, everything from scratch.
void BM_FrameFullAnalyser(benchmark::State& state) {
    Frame f(static_cast<int>(state.range(0)));
    // Held long-term spectra: shown whatever the user's preference file says.
    oeq::Spectrum in(48000, oeq::Spectrum::Mode::Average), out(48000, oeq::Spectrum::Mode::Average);
    MusicLike music;
    std::vector<float> x(48000);
    for (float& v : x) v = music.next();
    in.push(x.data(), x.size());
    for (float& v : x) v *= 0.7f;
    out.push(x.data(), x.size());
    f.gui.analyser.hold(std::move(in), std::move(out));
    for (auto _ : state) {
        f.gui.panelScaledAt = 0.0;
        f.gui.curveKey.clear();
        f.paint();
    }
}
BENCHMARK(BM_FrameFullAnalyser)->Arg(1400)->Arg(2600)->Unit(benchmark::kMillisecond);

// A timer tick of an open editor through the real .clap with the analyser switched on
// (in a private preference file) while the plug-in plays music: the rings drained, the
// analysis and the repaint. The audio of each tick's 33 ms is processed outside the
// timing.
void BM_AnalyserTick(benchmark::State& state) {
    const char* oldXdg = getenv("XDG_CONFIG_HOME");
    const std::string keep = oldXdg ? oldXdg : "";
    {
        oeqtest::PrivateConfig config("bench");
        std::system(("mkdir -p " + config.dir + "/velmora").c_str());
        std::ofstream(config.dir + "/velmora/ui.conf") << "tips=1\nbands=1\nanalyser=1\n";
        OpenEditor e(true);
        if (!e.ok()) {
            state.SkipWithError(e.error.c_str());
        } else {
            oeqhost::AudioBuffer in(2, 400), out(2, 400);
            MusicLike music;
            auto play = [&] {
                oeqhost::Host::AudioThreadScope audio(*e.host);
                for (int b = 0; b < 4; ++b) {  // 1600 frames: one tick's worth at 48 kHz
                    for (uint32_t i = 0; i < 400; ++i) in.f32(0)[i] = in.f32(1)[i] = music.next();
                    oeqhost::process(e.inst->plugin(), &in, &out, 400, nullptr, nullptr);
                }
            };
            // The preference file is looked at once a second: let the plug-in see it.
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            for (int i = 0; i < 60; ++i) {
                play();
                e.tick();
            }
            for (auto _ : state) {
                state.PauseTiming();
                play();
                state.ResumeTiming();
                e.tick();
            }
        }
    }
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
BENCHMARK(BM_AnalyserTick)->Unit(benchmark::kMicrosecond);

}  // namespace
