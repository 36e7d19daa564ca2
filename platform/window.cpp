/*
 * Handles the editor's X side: it opens and closes the instance's own registered display
 * connection, creates and drops the child window with its cairo xlib surface, and resizes, maps
 * and paints whole frames into it. makeEditorWindow has to come first, because resize, show and
 * present check for a window or surface and otherwise do nothing. dropEditorWindow frees the
 * surfaces before it destroys the window they draw to. resizeEditorWindow records the serial of
 * its request, so the pump can tell its own size change from one made outside. Every X call here
 * expects a vmx::Guard to be open on the calling thread.
 */
#include "platform/window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>

#include <cmath>

#include "gui/editor_size.h"
#include "gui/gui.h"
#include "gui/layout.h"
#include "gui/panel_image.h"
#include "platform/vmx.h"

// The guard is held on the heap so that users of window.h need neither vmx.h nor Xlib. The
// outermost guard on the thread keeps the error handler installed for as long as the WindowGuard
// lives.
WindowGuard::WindowGuard() : guard_(new vmx::Guard) {}
WindowGuard::~WindowGuard() = default;

_XDisplay* openEditorDisplay() {
    Display* d = nullptr;
    {
        vmx::Guard inner;
        d = XOpenDisplay(nullptr);
    }
    // onError swallows errors only on registered connections. A null result, when there is no
    // server, is returned without being registered.
    if (d) vmx::reg().add(d);
    return d;
}

void closeEditorDisplay(_XDisplay* d) {
    if (!d) return;
    vmx::Guard inner;
    // Pending errors arrive while the connection is still ours, so none reaches the host.
    XSync(d, False);
    // The display is unregistered before it is closed, so the registry never holds a closed
    // Display pointer that a later guard's destructor would sync.
    vmx::reg().remove(d);
    XCloseDisplay(d);
}

void makeEditorWindow(oeqgui::Gui& g, _XDisplay* d, unsigned long parent, uint32_t w, uint32_t h) {
    // The size is recorded before the window exists, and the pump compares later size events
    // against these fields.
    g.width = static_cast<int32_t>(w);
    g.height = static_cast<int32_t>(h);
    g.display = d;
    g.parent = parent;

    XSetWindowAttributes attrs{};
    // No background: the server never clears the window, every frame covers it whole.
    attrs.background_pixmap = None;
    attrs.event_mask = ButtonPressMask | ButtonReleaseMask | LeaveWindowMask | PointerMotionMask | ExposureMask |
                       StructureNotifyMask;
    const int screen = DefaultScreen(d);
    const Window under = parent ? parent : RootWindow(d, screen);
    g.window = XCreateWindow(d, under, 0, 0, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixmap | CWEventMask, &attrs);
    // An xlib surface does not follow window resizes on its own, which is why resizeEditorWindow
    // sets its size again.
    g.surface = cairo_xlib_surface_create(d, g.window, DefaultVisual(d, screen), static_cast<int>(w),
                                          static_cast<int>(h));
    // The unscaled panel picture lives through drop and re-creation, so a new parent reuses it.
    // dropEditorWindow frees only the scaled copy.
    if (!g.panel) g.panel = oeqgui::frontsPicture(*g.edition);
}

// Each handle is zeroed after it is released, so a second call releases nothing more.
void dropEditorWindow(oeqgui::Gui& g) {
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

void resizeEditorWindow(oeqgui::Gui& g, uint32_t w, uint32_t h) {
    // Without a window, nothing is stored. With a window but no surface, the size is stored and
    // nothing is sent to X.
    if (!g.window) return;
    g.width = static_cast<int32_t>(w);
    g.height = static_cast<int32_t>(h);
    if (!g.surface) return;
    // Size changes the pump sees from before this request are out of date.
    g.resizeSerial = NextRequest(g.display);
    // For example, if NextRequest is 120, this resize is request 120, and the ConfigureNotify it
    // causes carries a serial of at least 120. The width and height stored above already match it,
    // so note() does not count it as an outside change.
    XResizeWindow(g.display, g.window, w, h);
    cairo_xlib_surface_set_size(g.surface, static_cast<int>(w), static_cast<int>(h));
    // The frame is repainted at once because the window has no background, and the newly exposed
    // area would otherwise show leftover contents.
    presentFrame(g);
}

void showEditorWindow(oeqgui::Gui& g) {
    if (g.window && g.surface) {
        XMapWindow(g.display, g.window);
        // The flush sends the map to the server before the frame is painted.
        XFlush(g.display);
    }
    if (g.surface) presentFrame(g);
}

void hideEditorWindow(oeqgui::Gui& g) {
    if (!g.window) return;
    XUnmapWindow(g.display, g.window);
    XFlush(g.display);
}

void presentFrame(oeqgui::Gui& gui) {
    // Callers check for a surface before calling this.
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
    // SOURCE replaces the window's pixels with the group, alpha included, instead of blending it
    // over the previous frame.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Flushing cairo and then X sends the frame now, rather than when some later X call happens to
    // flush the queue.
    cairo_surface_flush(gui.surface);
    if (gui.display) XFlush(gui.display);
}

void followHostSize(oeqgui::Gui& g) {
    // The flag is set even when there is no window yet. The parent's events and the size hints are
    // set up only when both a display and a window exist.
    g.followsHost = true;
    if (!g.display || !g.window) return;
    // The parent's ConfigureNotify events reach this connection only after StructureNotify is
    // selected on it; note() in the pump reads them.
    if (g.parent) XSelectInput(g.display, g.parent, StructureNotifyMask);
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    using namespace oeqgui;
    // The limits come from editorSizeFor at the smallest and largest editor widths, so the window
    // manager's limits match what follow() resizes to.
    const EditorSize smallest = editorSizeFor(*g.edition, EDITOR_MIN_W), largest = editorSizeFor(*g.edition, EDITOR_MAX_W);
    hints->flags = PMinSize | PMaxSize | PAspect;
    hints->min_width = static_cast<int>(smallest.w);
    hints->min_height = static_cast<int>(smallest.h);
    hints->max_width = static_cast<int>(largest.w);
    hints->max_height = static_cast<int>(largest.h);
    // Equal minimum and maximum aspects fix the ratio exactly.
    hints->min_aspect.x = hints->max_aspect.x = static_cast<int>(EDITOR_ASPECT_W);
    hints->min_aspect.y = hints->max_aspect.y = static_cast<int>(editorAspectH(*g.edition));
    XSetWMNormalHints(g.display, g.window, hints);
    XFree(hints);
}
