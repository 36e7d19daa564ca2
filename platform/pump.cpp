// The editor's event pump: drains the window's X events into the editor's input
// handlers and repaints only when something visible changed.
#include <X11/Xlib.h>
#include <cairo.h>

#include "gui/gui.h"
#include "platform/editor.h"

namespace oeqgui {

namespace {

constexpr unsigned int WHEEL_UP = Button4, WHEEL_DOWN = Button5;

}  // namespace

void Gui::pump() {
    if (!display) return;  // no window was ever made
    bool repaint = false;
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
        if (ev.xany.window != window) continue;
        switch (ev.type) {
            case ButtonPress:
                if (ev.xbutton.button == Button1)
                    repaint |= onPress(ev.xbutton.x, ev.xbutton.y, ev.xbutton.time);
                else if (ev.xbutton.button == WHEEL_UP || ev.xbutton.button == WHEEL_DOWN)
                    repaint |= onWheel(ev.xbutton.button == WHEEL_UP, ev.xbutton.x, ev.xbutton.y);
                break;
            case ButtonRelease:
                if (ev.xbutton.button == Button1) repaint |= onRelease();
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
    char key[512];
    changeKey(key, sizeof key);
    if (repaint || lastKey != key) {
        lastKey = key;
        if (surface) presentFrame(*this);
    }
}

}  // namespace oeqgui
