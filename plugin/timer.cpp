// The host timer is the editor's only event loop: every tick publishes the status
// line and pumps the window.
#include <mutex>

#include "gui/gui.h"
#include "gui/status.h"
#include "platform/vmx.h"
#include "plugin/boundary.h"
#include "plugin/editor.h"

namespace {

// The analyser's side of a tick: the audio thread feeds the rings only while the user's
// switch is on or a MATCH step learns, and the editor takes whatever arrived since the last
// tick.
void feedEditor(Plugin& p) {
    oeqgui::Gui& g = *p.gui;
    oeq::Processor& core = p.core;
    const bool on = g.analyserOn();
    if (on != core.feedAnalyser.load()) {
        // Switched on: what the rings held from an earlier time is not shown late.
        if (on && core.feed) core.feed->clear();
        if (!on) g.analyser.reset();
        core.feedAnalyser.store(on);
    }
    // A MATCH step learns the input: each learning asks the audio thread for it (the two-set
    // editions' input halves) and takes nothing before a block has served the request, from
    // when on the ring, once dropped, holds only the input.
    const bool learning = g.match.learning();
    if (learning != core.feedInputHalves.load() || (learning && g.match.session() != p.learnSession)) {
        p.learnAsked = core.askFeed(learning);
        p.learnSession = g.match.session();
        p.learnReady = false;
    }
    if (learning && !p.learnReady && core.feed && core.feedServes(p.learnAsked)) {
        core.feed->clear();
        p.learnReady = true;
    }
    if (!on || !core.feed) return;
    g.analyser.setRate(core.sampleRate);
    g.match.setRate(core.sampleRate);
    if (learning && p.learnReady)
        g.analyser.drain(*core.feed, [&g](const float* a, const float* b, size_t n) { g.learnFeed(a, b, n); });
    else
        g.analyser.drain(*core.feed);
}

void on_timer(const clap_plugin_t* plugin, clap_id) {
    Plugin* p = self(plugin);
    if (!p) return;
    try {
        vmx::Guard guard;
        // The tick never blocks the host's main thread: a busy editor skips it.
        std::unique_lock<std::recursive_mutex> lock(p->guiLock, std::try_to_lock);
        if (!lock.owns_lock() || !p->gui) return;
        try {
            updateStatus(*p);
            feedEditor(*p);
            p->gui->tick();
            p->gui->pump();
        } catch (...) {
            // A failed tick is dropped; the next one starts afresh.
        }
    } catch (...) {
    }
}

}  // namespace

const clap_plugin_timer_support_t EXT_TIMER = {on_timer};

void updateStatus(Plugin& p) {
    oeqgui::StatusFigures f;
    f.cpuShare = p.core.cpuShare.load();
    f.oversampled = p.core.channels[0].factor >= 2;
    f.linear = p.activePhase == oeq::Phase::Linear;
    f.latency = p.core.latency() / p.core.sampleRate;
    f.rateKnown = true;
    f.sampleRate = p.core.sampleRate;
    f.idle = p.core.idle.load();
    if (p.gui) f.loudnessChange = p.gui->loudnessFigure();
    oeqgui::publishStatus(f, p.status, p.statusTail, p.statusAge);
}
