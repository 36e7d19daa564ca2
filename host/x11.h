#pragma once
// X11 helpers for tests that embed the editor: a host-side parent window, looks at the
// window tree, screen grabs and XTest pointer input. Kept out of oeq_host, which must
// not need an X server.

#include <X11/Xlib.h>
#include <cairo.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace oeqhost {

// A mapped top-level window on a connection of its own, standing in for the window a
// host hands to the plug-in.
class ParentWindow {
public:
    // Opens DISPLAY; throws std::runtime_error when that fails.
    ParentWindow(int width, int height);
    ~ParentWindow();  // destroys the window and closes the connection
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;

    Display* display() const { return display_; }
    Window id() const { return window_; }

private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

struct WindowInfo {
    bool exists = false;  // false when the server does not know the window (any more)
    bool mapped = false;  // mapped itself, whether or not an ancestor is
    int width = 0;
    int height = 0;
    Window parent = 0;
};

// The window's children, bottom to top; empty when it has none or does not exist.
std::vector<Window> children(Display* display, Window window);
WindowInfo windowInfo(Display* display, Window window);
// Destroys a window from outside, as a host tearing down its window would.
void destroyWindow(Display* display, Window window);

// The window's contents as on screen, children included, as an RGB24 image surface
// (caller destroys it); null on failure.
cairo_surface_t* grab(Display* display, Window window);
bool grabPng(Display* display, Window window, const std::string& path);

// XTest pointer input; coordinates are relative to `window`. Each call waits until the
// server has taken the input.
void pointerTo(Display* display, Window window, int x, int y);
void buttonPress(Display* display, unsigned button);
void buttonRelease(Display* display, unsigned button);
void scroll(Display* display, bool up);  // one wheel step: button 4 up, 5 down
// XTest keys: the keysyms pressed in order and released in reverse, e.g. {XK_Control_L,
// XK_s}; keyboard input goes to the window under the pointer when nothing holds the focus.
void keyChord(Display* display, std::initializer_list<KeySym> keys);

}  // namespace oeqhost
