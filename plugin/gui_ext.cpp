// clap.gui for X11: the editor is a child window of the host's window, on an X
// connection of the instance's own.
#include <X11/Xlib.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "dsp/response.h"
#include "gui/editor_size.h"
#include "gui/gui.h"
#include "gui/layout.h"
#include "platform/vmx.h"
#include "platform/window.h"
#include "plugin/boundary.h"
#include "plugin/editor.h"
#include "plugin/editor_queue.h"

namespace {

using oeqgui::EDITOR_ASPECT_W;

// Rounding of sizes handed to X and the host: halves away from zero.
uint32_t whole(double v) { return static_cast<uint32_t>(std::lround(v)); }

// Returns null when either register or unregister is missing, so a timer is registered only where
// it can also be unregistered.
const clap_host_timer_support_t* hostTimers(const Plugin& p) {
    if (!p.host || !p.host->get_extension) return nullptr;
    const auto* t =
        static_cast<const clap_host_timer_support_t*>(p.host->get_extension(p.host, CLAP_EXT_TIMER_SUPPORT));
    return t && t->register_timer && t->unregister_timer ? t : nullptr;
}

void unregisterTimer(Plugin& p) {
    if (p.timerId == CLAP_INVALID_ID) return;
    // The id is cleared only when the host's extension is there to unregister it.
    if (const auto* t = hostTimers(p)) {
        t->unregister_timer(p.host, p.timerId);
        p.timerId = CLAP_INVALID_ID;
    }
}

// COMPARE is the open editor's: off whenever it opens and when it closes, and the loudness
// meters run only while it is open.
void compareOnOpen(Plugin& p) {
    p.core.compare.store(false);
    p.core.measureLoudness.store(true);
}

void compareOnClose(Plugin& p) {
    p.core.compare.store(false);
    p.core.measureLoudness.store(false);
}

void wireCompare(Plugin* p, oeqgui::Gui& g) {
    g.setCompare = [p](bool on) { p->core.compare.store(on); };
    g.loudnessChange = [p] { return p->core.loudnessChange(); };
}

// LINEAR: the phase mode is the instance's, chosen here as a state chooses it; the host restarts the
// plug-in to take it.
void wirePhase(Plugin* p, oeqgui::Gui& g) {
    g.getPhase = [p] { return p->core.phase.load(); };
    g.setPhase = [p](oeq::Phase mode) { choosePhase(*p, mode); };
    // latencyOf gives samples, and dividing by the rate gives seconds: if it returned 4800 at
    // 48000 Hz, the editor would get 0.1.
    g.linearLatency = [p] { return oeq::latencyOf(oeq::Phase::Linear, p->core.sampleRate) / p->core.sampleRate; };
}

void teardown(Plugin& p) {
    // No editor, nobody to read the analyser's rings or to listen to COMPARE.
    p.core.feedAnalyser.store(false);
    p.core.feedInputHalves.store(false);
    p.learnReady = false;
    compareOnClose(p);
    // The analyser and COMPARE flags are reset even when there is no editor.
    if (!p.gui) return;
    // The window and its surfaces go before the Gui object whose fields hold them.
    dropEditorWindow(*p.gui);
    delete p.gui;
    p.gui = nullptr;
}

oeqgui::Gui* makeEditor(Plugin* p) {
    auto* g = new oeqgui::Gui;
    g->edition = &p->core.edition;
    // Ids out of range read as 0.0 instead of indexing past values.
    g->getParam = [p](int id) { return id >= 0 && id < p->core.edition.paramCount ? p->core.values[id].load() : 0.0; };
    g->setParam = [p](int id, double v) { editorSetParam(*p, id, v); };
    g->statusText = [p] { return p->status; };
    g->gesture = [p](int id, bool begin) { editorGesture(*p, id, begin); };
    // Target 0 is the first set. The second set's curve is wired below, and only for two-set
    // editions.
    g->curves = [p](std::vector<double>& now, std::vector<double>& flat) { oeq::responseCurves(p->core.target(0), now, flat); };
    // The kept A/B setting is the instance's, on the main thread as the state's save and load.
    g->getKept = [p](oeq::KeptSetting& k) {
        k = p->core.kept.load();
        return true;
    };
    g->setKept = [p](const oeq::KeptSetting& k) { p->core.kept.store(k); };
    // For single-set editions, secondCurve stays unset.
    if (p->core.edition.sets == 2)
        g->secondCurve = [p](std::vector<double>& now) {
            now.resize(oeq::RESPONSE_POINTS);
            oeq::responseCurve(p->core.target(1), now.data());
        };
    wireCompare(p, *g);
    wirePhase(p, *g);
    return g;
}

bool g_supported(const clap_plugin_t*, const char* api, bool isFloating) {
    // Only embedded X11 is accepted; floating windows and other APIs are refused.
    return api && std::strcmp(api, CLAP_WINDOW_API_X11) == 0 && !isFloating;
}

bool g_preferred(const clap_plugin_t*, const char** api, bool* isFloating) {
    if (api) *api = CLAP_WINDOW_API_X11;
    if (isFloating) *isFloating = false;
    return true;
}

bool g_create(const clap_plugin_t* plugin, const char* api, bool isFloating) {
    Plugin* p = self(plugin);
    if (!p) return false;
    try {
        vmx::Guard guard;
        if (!g_supported(plugin, api, isFloating)) return false;
        {
            std::lock_guard<std::recursive_mutex> lock(p->guiLock);
            // The connection is opened once per instance and stays open across g_destroy; only
            // editorShutdown closes it.
            if (!p->display) {
                Display* d = openEditorDisplay();
                if (!d) return false;  // no X server: the host shows no editor, nothing else changes
                p->display = d;
            }
            // A repeated create keeps the existing editor and does not reset COMPARE.
            if (!p->gui) {
                p->gui = makeEditor(p);
                compareOnOpen(*p);
            }
            // Height follows width through the edition's aspect. For example, with EDITOR_ASPECT_W
            // at 16 and editorAspectH at 9, a width of 800 gives a height of 450.
            p->height = p->width * oeqgui::editorAspectH(p->core.edition) / EDITOR_ASPECT_W;
        }
        // A 33 ms period gives about 30 ticks a second, which makes the status refresh of 15 ticks
        // about half a second. The timer is registered outside guiLock and only when none is
        // registered yet.
        if (p->timerId == CLAP_INVALID_ID)
            if (const auto* t = hostTimers(*p)) t->register_timer(p->host, 33, &p->timerId);
        return true;
    } catch (...) {
        return false;
    }
}

void g_destroy(const clap_plugin_t* plugin) {
    Plugin* p = self(plugin);
    if (!p) return;
    try {
        vmx::Guard guard;
        // A window closed in the middle of a drag still ends the host's gesture.
        editorEndOpenGesture(*p);
        // The timer is unregistered before guiLock is taken. A tick that still arrives finds the
        // lock held or gui null, and returns.
        unregisterTimer(*p);
        std::lock_guard<std::recursive_mutex> lock(p->guiLock);
        teardown(*p);
        // The connection stays open for a later create. The sync lets errors from the destroyed
        // window arrive while onError is still in force.
        if (p->display) XSync(p->display, False);
    } catch (...) {
    }
}

bool g_set_scale(const clap_plugin_t*, double) { return false; }  // sizes are physical pixels

bool g_get_size(const clap_plugin_t* plugin, uint32_t* w, uint32_t* h) {
    Plugin* p = self(plugin);
    if (!p) return false;
    // Sizes are rounded half away from zero, so a height of 449.5 is reported as 450.
    if (w) *w = whole(p->width);
    if (h) *h = whole(p->height);
    return true;
}

bool g_can_resize(const clap_plugin_t*) { return true; }

bool g_resize_hints(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints) {
    Plugin* p = self(plugin);
    if (!p || !hints) return false;
    hints->can_resize_horizontally = true;
    hints->can_resize_vertically = true;
    hints->preserve_aspect_ratio = true;
    hints->aspect_ratio_width = static_cast<uint32_t>(EDITOR_ASPECT_W);
    hints->aspect_ratio_height = static_cast<uint32_t>(oeqgui::editorAspectH(p->core.edition));
    return true;
}

bool g_adjust_size(const clap_plugin_t* plugin, uint32_t* w, uint32_t* h) {
    Plugin* p = self(plugin);
    if (!p || !w || !h) return false;
    // Only the width the host offers is used; the height is derived from the size editorSizeFor
    // returns, whatever height the host asked for.
    const oeqgui::EditorSize s = oeqgui::editorSizeFor(p->core.edition, *w);
    *w = s.w;
    *h = s.h;
    return true;
}

bool g_set_size(const clap_plugin_t* plugin, uint32_t w, uint32_t h) {
    Plugin* p = self(plugin);
    if (!p) return false;
    try {
        vmx::Guard guard;
        std::lock_guard<std::recursive_mutex> lock(p->guiLock);
        // The size is stored even without an editor, so g_get_size and the next set_parent use it.
        // True is returned even when the resize threw.
        p->width = w;
        p->height = h;
        if (p->gui) resizeEditorWindow(*p->gui, w, h);
    } catch (...) {
    }
    return true;
}

bool g_set_parent(const clap_plugin_t* plugin, const clap_window_t* window) {
    Plugin* p = self(plugin);
    if (!p || !window) return false;
    try {
        vmx::Guard guard;
        std::lock_guard<std::recursive_mutex> lock(p->guiLock);
        oeqgui::Gui* g = p->gui;
        if (!g) return false;
        // A new parent replaces the whole window: the old one is dropped and a new child is made
        // at the stored size, unmapped until show.
        if (g->window) dropEditorWindow(*g);
        Display* d = p->display;
        if (!d) return false;
        makeEditorWindow(*g, d, window->x11, whole(p->width), whole(p->height));
        return true;
    } catch (...) {
        return false;
    }
}

// Transient windows are not supported.
bool g_set_transient(const clap_plugin_t*, const clap_window_t*) { return false; }

void g_suggest_title(const clap_plugin_t*, const char*) {}

bool g_show(const clap_plugin_t* plugin) {
    Plugin* p = self(plugin);
    if (!p) return false;
    try {
        vmx::Guard guard;
        std::lock_guard<std::recursive_mutex> lock(p->guiLock);
        oeqgui::Gui* g = p->gui;
        if (!g) return false;
        // Without a window from set_parent, nothing is mapped and true is still returned.
        showEditorWindow(*g);
        return true;
    } catch (...) {
        return false;
    }
}

bool g_hide(const clap_plugin_t* plugin) {
    Plugin* p = self(plugin);
    if (!p) return false;
    try {
        vmx::Guard guard;
        std::lock_guard<std::recursive_mutex> lock(p->guiLock);
        oeqgui::Gui* g = p->gui;
        if (!g) return false;
        hideEditorWindow(*g);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

const clap_plugin_gui_t EXT_GUI = {g_supported, g_preferred, g_create,      g_destroy,      g_set_scale,
                                   g_get_size,  g_can_resize, g_resize_hints, g_adjust_size,  g_set_size,
                                   g_set_parent, g_set_transient, g_suggest_title, g_show, g_hide};

void editorShutdown(Plugin& p) {
    // Unlike g_destroy, shutdown ends no open gesture and also closes the display. The timer goes
    // first, outside guiLock.
    unregisterTimer(p);
    vmx::Guard guard;
    std::lock_guard<std::recursive_mutex> lock(p.guiLock);
    teardown(p);
    if (p.display) {
        // closeEditorDisplay syncs and unregisters before it closes. Clearing the pointer means a
        // later create would open a fresh connection.
        closeEditorDisplay(p.display);
        p.display = nullptr;
    }
}
