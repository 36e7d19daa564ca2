// clap.gui for X11: the editor is a child window of the host's window, on an X
// connection of the instance's own.
#include <X11/Xlib.h>
#include <cairo-xlib.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "gui/gui.h"
#include "gui/layout.h"
#include "gui/panel_image.h"
#include "platform/editor.h"
#include "platform/vmx.h"
#include "plugin/boundary.h"
#include "plugin/curves.h"
#include "plugin/editor_queue.h"

namespace {

using oeqgui::EDITOR_ASPECT_H;
using oeqgui::EDITOR_ASPECT_W;

// Rounding of sizes handed to X and the host: halves away from zero.
uint32_t whole(double v) { return static_cast<uint32_t>(std::lround(v)); }

// Only a timer interface with both register and unregister functions is used; otherwise none is
// registered.
const clap_host_timer_support_t* hostTimers(const Plugin& p) {
    if (!p.host || !p.host->get_extension) return nullptr;
    const auto* t =
        static_cast<const clap_host_timer_support_t*>(p.host->get_extension(p.host, CLAP_EXT_TIMER_SUPPORT));
    return t && t->register_timer && t->unregister_timer ? t : nullptr;
}

void unregisterTimer(Plugin& p) {
    // CLAP_INVALID_ID marks no registered timer. Without the host's timer interface, the id is
    // left as it is.
    if (p.timerId == CLAP_INVALID_ID) return;
    if (const auto* t = hostTimers(p)) {
        t->unregister_timer(p.host, p.timerId);
        p.timerId = CLAP_INVALID_ID;
    }
}

// Surface, scaled picture and window go; the editor object stays.
void dropWindow(oeqgui::Gui& g) {
    // The cairo surfaces go before the X window they were made on.
    if (g.surface) {
        cairo_surface_destroy(g.surface);
        g.surface = nullptr;
    }
    if (g.panelScaled) {
        cairo_surface_destroy(g.panelScaled);
        g.panelScaled = nullptr;
    }
    if (g.window) {
        // Without a display, the window id is only forgotten.
        if (g.display) XDestroyWindow(g.display, g.window);
        g.window = 0;
    }
}

// p.gui is reset to null so the next g_create makes a new editor object.
void teardown(Plugin& p) {
    if (!p.gui) return;
    dropWindow(*p.gui);
    delete p.gui;
    p.gui = nullptr;
}

// The callbacks capture the Plugin pointer, so the Gui must not outlive the plug-in; teardown
// deletes it. getParam answers 0.0 for ids outside 0..PARAM_COUNT-1.
oeqgui::Gui* makeEditor(Plugin* p) {
    auto* g = new oeqgui::Gui;
    g->getParam = [p](int id) { return id >= 0 && id < PARAM_COUNT ? p->values[id].load() : 0.0; };
    g->setParam = [p](int id, double v) { editorSetParam(*p, id, v); };
    g->statusText = [p] { return p->status; };
    g->gesture = [p](int id, bool begin) { editorGesture(*p, id, begin); };
    g->curves = [p](std::vector<double>& now, std::vector<double>& flat) { curves(p, now, flat); };
    return g;
}

// Only an embedded X11 window is accepted; floating windows and other window APIs are refused.
bool g_supported(const clap_plugin_t*, const char* api, bool isFloating) {
    return api && std::strcmp(api, CLAP_WINDOW_API_X11) == 0 && !isFloating;
}

bool g_preferred(const clap_plugin_t*, const char** api, bool* isFloating) {
    if (api) *api = CLAP_WINDOW_API_X11;
    if (isFloating) *isFloating = false;
    return true;
}

// The X connection is opened on the first create and kept across later destroy and create calls;
// only editorShutdown closes it. The height is derived from the stored width through the editor's
// aspect ratio. A 33 ms timer is registered once, outside guiLock, with its id kept in p->timerId.
bool g_create(const clap_plugin_t* plugin, const char* api, bool isFloating) {
    Plugin* p = self(plugin);
    if (!p) return false;
    try {
        vmx::Guard guard;
        if (!g_supported(plugin, api, isFloating)) return false;
        {
            std::lock_guard<std::recursive_mutex> lock(p->guiLock);
            if (!p->display) {
                Display* d = nullptr;
                {
                    vmx::Guard inner;
                    d = XOpenDisplay(nullptr);
                }
                if (!d) return false;  // no X server: the host shows no editor, nothing else changes
                vmx::reg().add(d);
                p->display = d;
            }
            if (!p->gui) p->gui = makeEditor(p);
            p->height = p->width * EDITOR_ASPECT_H / EDITOR_ASPECT_W;
        }
        if (p->timerId == CLAP_INVALID_ID)
            if (const auto* t = hostTimers(*p)) t->register_timer(p->host, 33, &p->timerId);
        return true;
    } catch (...) {
        return false;
    }
}

// The open gesture is ended and the timer dropped before the editor is torn down under guiLock.
// XSync pushes out the window's destruction, and the connection stays open for a later g_create.
void g_destroy(const clap_plugin_t* plugin) {
    Plugin* p = self(plugin);
    if (!p) return;
    try {
        vmx::Guard guard;
        // A window closed in the middle of a drag still ends the host's gesture.
        editorEndOpenGesture(*p);
        unregisterTimer(*p);
        std::lock_guard<std::recursive_mutex> lock(p->guiLock);
        teardown(*p);
        if (p->display) XSync(p->display, False);
    } catch (...) {
    }
}

bool g_set_scale(const clap_plugin_t*, double) { return false; }  // sizes are physical pixels

bool g_get_size(const clap_plugin_t* plugin, uint32_t* w, uint32_t* h) {
    Plugin* p = self(plugin);
    if (!p) return false;
    // whole rounds halves away from zero: a width of 640.5 reports 641.
    if (w) *w = whole(p->width);
    if (h) *h = whole(p->height);
    return true;
}

bool g_can_resize(const clap_plugin_t*) { return true; }

bool g_resize_hints(const clap_plugin_t*, clap_gui_resize_hints_t* hints) {
    if (!hints) return false;
    hints->can_resize_horizontally = true;
    hints->can_resize_vertically = true;
    hints->preserve_aspect_ratio = true;
    hints->aspect_ratio_width = static_cast<uint32_t>(EDITOR_ASPECT_W);
    hints->aspect_ratio_height = static_cast<uint32_t>(EDITOR_ASPECT_H);
    return true;
}

bool g_adjust_size(const clap_plugin_t*, uint32_t* w, uint32_t* h) {
    if (!w || !h) return false;
    // The requested width is clamped to the editor's minimum and maximum and then truncated; the
    // requested height is ignored and replaced by the clamped width times EDITOR_ASPECT_H /
    // EDITOR_ASPECT_W, rounded.
    const double width = std::fmin(std::fmax(double(*w), oeqgui::EDITOR_MIN_W), oeqgui::EDITOR_MAX_W);
    *w = static_cast<uint32_t>(width);
    *h = whole(width * EDITOR_ASPECT_H / EDITOR_ASPECT_W);
    return true;
}

bool g_set_size(const clap_plugin_t* plugin, uint32_t w, uint32_t h) {
    Plugin* p = self(plugin);
    if (!p) return false;
    try {
        vmx::Guard guard;
        std::lock_guard<std::recursive_mutex> lock(p->guiLock);
        // The size is stored even without a window, so a later g_set_parent creates the window at
        // it.
        p->width = w;
        p->height = h;
        oeqgui::Gui* g = p->gui;
        if (g && g->window) {
            g->width = static_cast<int32_t>(w);
            g->height = static_cast<int32_t>(h);
            if (g->surface) {
                // The X window and the cairo surface are resized together, and a frame is drawn at
                // once at the new size.
                XResizeWindow(g->display, g->window, w, h);
                cairo_xlib_surface_set_size(g->surface, static_cast<int>(w), static_cast<int>(h));
                presentFrame(*g);
            }
        }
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
        // Any earlier window is dropped first, so a second call leaves one child window, not two.
        if (g->window) dropWindow(*g);
        Display* d = p->display;
        if (!d) return false;

        const uint32_t w = whole(p->width), h = whole(p->height);
        g->width = static_cast<int32_t>(w);
        g->height = static_cast<int32_t>(h);
        g->display = d;
        g->parent = window->x11;

        XSetWindowAttributes attrs{};
        // No background: the server never clears the window, every frame covers it whole.
        attrs.background_pixmap = None;
        attrs.event_mask = ButtonPressMask | ButtonReleaseMask | LeaveWindowMask | PointerMotionMask |
                           ExposureMask | StructureNotifyMask;
        const int screen = DefaultScreen(d);
        // A null parent id falls back to the screen's root window.
        const Window parent = window->x11 ? window->x11 : RootWindow(d, screen);
        g->window = XCreateWindow(d, parent, 0, 0, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWBackPixmap | CWEventMask, &attrs);
        g->surface = cairo_xlib_surface_create(d, g->window, DefaultVisual(d, screen), static_cast<int>(w),
                                               static_cast<int>(h));
        // The decoded panel is kept across windows, since dropWindow leaves it alone.
        if (!g->panel) g->panel = oeqgui::decodePanel();
        return true;
    } catch (...) {
        return false;
    }
}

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
        // The window is mapped only when it has a surface, and the first frame is drawn right away
        // rather than waiting for an expose.
        if (g->window && g->surface) {
            XMapWindow(g->display, g->window);
            XFlush(g->display);
        }
        if (g->surface) presentFrame(*g);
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
        // Only unmapped: the window and surface stay, so g_show can map them again.
        if (g->window) {
            XUnmapWindow(g->display, g->window);
            XFlush(g->display);
        }
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Positional initialisation: the functions must follow the field order of clap_plugin_gui_t.
const clap_plugin_gui_t EXT_GUI = {g_supported, g_preferred, g_create,      g_destroy,      g_set_scale,
                                   g_get_size,  g_can_resize, g_resize_hints, g_adjust_size,  g_set_size,
                                   g_set_parent, g_set_transient, g_suggest_title, g_show, g_hide};

// gui.surface must be non-null; callers check it before calling.
void presentFrame(oeqgui::Gui& gui) {
    cairo_t* cr = cairo_create(gui.surface);
    // Composed off-screen and shown in one paint: the window never shows half a frame.
    cairo_push_group(cr);
    try {
        gui.drawTo(cr);
    } catch (...) {
        cairo_destroy(cr);  // the group goes with the context; the window keeps its last frame
        throw;
    }
    cairo_pop_group_to_source(cr);
    // SOURCE replaces the window's pixels outright instead of blending the new frame over the
    // previous one.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo's drawing is flushed, then the X connection, so the frame reaches the server without
    // waiting for other X traffic.
    cairo_surface_flush(gui.surface);
    if (gui.display) XFlush(gui.display);
}

// Closes the X connection that g_destroy leaves open. The timer is unregistered before guiLock is
// taken, then the editor is torn down, and the display is removed from vmx::reg() before it is
// closed.
void editorShutdown(Plugin& p) {
    unregisterTimer(p);
    vmx::Guard guard;
    std::lock_guard<std::recursive_mutex> lock(p.guiLock);
    teardown(p);
    if (p.display) {
        vmx::Guard inner;
        // Pending errors arrive while the connection is still ours, so none reaches the host.
        XSync(p.display, False);
        vmx::reg().remove(p.display);
        XCloseDisplay(p.display);
        p.display = nullptr;
    }
}
