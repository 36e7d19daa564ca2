// The editor's event pump: drains the window's X events into the editor's input
// handlers and repaints only when something visible changed.
#include <X11/Xlib.h>
#include <cairo.h>

#include "gui/editor_size.h"
#include "gui/gui.h"
#include "platform/window.h"

namespace oeqgui {

namespace {

constexpr unsigned int WHEEL_UP = Button4, WHEEL_DOWN = Button5;

struct Follow {
    int width = -1;       // the width to follow, -1 while no event asks for one
    bool outside = false;  // the editor's own window was resized from outside meanwhile
};

// What a size change asks of the editor: the parent's every change counts, and so do
// changes of the editor's own window made from outside after its last own resize
// request (earlier ones are out of date). Only the latest counts.
void note(const Gui& g, const XConfigureEvent& c, Follow& f) {
    if (c.window == g.parent && c.event == g.parent) {
        f.width = c.width;
    } else if (c.window == g.window && c.serial >= g.resizeSerial && (c.width != g.width || c.height != g.height)) {
        f.width = c.width;
        f.outside = true;
    }
}

// Resizes the editor to what the host asked for within its widths and aspect; a window
// resized from outside is put back to that size even when the editor's own stayed.
// Returns whether a frame was painted.
bool follow(Gui& g, const Follow& f) {
    const EditorSize s = editorSizeFor(*g.edition, f.width);
    const bool changed = int32_t(s.w) != g.width || int32_t(s.h) != g.height;
    if (!changed && !f.outside) return false;
    resizeEditorWindow(g, s.w, s.h);
    if (changed && g.sizeFollowed) g.sizeFollowed(g.width, g.height);
    return g.surface != nullptr;
}

}  // namespace

void Gui::pump() {
    if (!display) return;  // no window was ever made
    bool repaint = false;
    Follow asked;
    while (XPending(display)) {
        XEvent ev;
        XNextEvent(display, &ev);
        if (!window) continue;
        if (ev.type == DestroyNotify && ev.xdestroywindow.window == window) {
            // Destroyed from outside: nothing to paint into until a new parent comes.
            if (surface) {
                cairo_surface_destroy(surface);
                surface = nullptr;
            }
            window = 0;
            continue;
        }
        if (ev.type == ConfigureNotify && followsHost) {
            note(*this, ev.xconfigure, asked);
            continue;
        }
        if (ev.xany.window != window) continue;
        switch (ev.type) {
            case ButtonPress:
                if (ev.xbutton.button == Button1)
                    repaint |= onPress(ev.xbutton.x, ev.xbutton.y, ev.xbutton.time);
                else if (ev.xbutton.button == WHEEL_UP || ev.xbutton.button == WHEEL_DOWN)
                    repaint |= onWheel(ev.xbutton.button == WHEEL_UP, ev.xbutton.x, ev.xbutton.y);
                break;
            case ButtonRelease:
                if (ev.xbutton.button == Button1) repaint |= onRelease(ev.xbutton.time);
                break;
            case MotionNotify:
                repaint |= onMotion(ev.xmotion.x, ev.xmotion.y);
                break;
            case LeaveNotify:
                repaint |= onLeave();
                break;
            case Expose:
                repaint = true;
                break;
            default:
                break;
        }
    }
    if (!window) return;
    const bool painted = asked.width >= 0 && follow(*this, asked);
    char key[512];
    changeKey(key, sizeof key);
    if (painted) {
        lastKey = key;
        return;
    }
    if (repaint || lastKey != key) {
        lastKey = key;
        if (surface) presentFrame(*this);
    }
}

}  // namespace oeqgui
