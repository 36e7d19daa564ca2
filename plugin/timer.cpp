// The host timer is the editor's only event loop: every tick publishes the status
// line and pumps the window.
#include <mutex>

#include "gui/gui.h"
#include "gui/prefs.h"
#include "gui/status.h"
#include "platform/vmx.h"
#include "plugin/boundary.h"
#include "plugin/editor.h"

namespace {

// The analyser's side of a tick: the audio thread feeds the rings only while the user's
// switch is on, and the editor takes whatever arrived since the last tick.
void feedEditor(Plugin& p) {
    oeqgui::Gui& g = *p.gui;
    const bool on = vmw::prefs()->analyser;
    if (on != p.core.feedAnalyser.load()) {
        // Switched on: what the rings held from an earlier time is not shown late.
        if (on && p.core.feed) p.core.feed->clear();
        if (!on) g.analyser.reset();
        p.core.feedAnalyser.store(on);
    }
    if (!on || !p.core.feed) return;
    g.analyser.setRate(p.core.sampleRate);
    g.analyser.drain(*p.core.feed);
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
    f.rateKnown = true;
    f.sampleRate = p.core.sampleRate;
    f.idle = p.core.idle.load();
    oeqgui::publishStatus(f, p.status, p.statusTail, p.statusAge);
}
