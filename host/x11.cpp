/*
 * X11 helpers for embedding tests. They open a parent window, query and destroy windows, grab
 * window contents into cairo surfaces and inject input through XTest. Queries about windows owned
 * by another client run under ErrorTrap, which swaps in a handler that only records that an error
 * happened. XSync before and after makes the errors of exactly the enclosed requests reach that
 * handler. Input helpers sync after sending, so the server has processed the events before the
 * call returns.
 */
#include "host/x11.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <stdexcept>

namespace oeqhost {

namespace {

// The windows looked at belong to someone else and may be gone; asking about a window
// that no longer exists must give an answer, not end the test program in Xlib's default
// error handler.
bool trapped = false;
// Returning from the handler lets Xlib carry on instead of exiting. The flag is global because
// Xlib error handlers take no user data.
int trap(Display*, XErrorEvent*) {
    trapped = true;
    return 0;
}

class ErrorTrap {
public:
    // The first sync delivers errors from earlier requests under the old handler, so they are not
    // blamed on this trap.
    explicit ErrorTrap(Display* d) : display_(d) {
        XSync(display_, False);
        trapped = false;
        old_ = XSetErrorHandler(trap);
    }
    ~ErrorTrap() { XSetErrorHandler(old_); }
    // Errors are asynchronous, so a round trip is needed before the flag reflects the requests
    // made since construction.
    bool failed() {
        XSync(display_, False);
        return trapped;
    }

private:
    Display* display_;
    int (*old_)(Display*, XErrorEvent*);
};

// Channel value 0..255 of a pixel under one of the visual's colour masks.
unsigned channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // The field is scaled to 0..255. With mask 0xFF0000 the shift is 16 and max is 255, so values
    // pass unchanged. With a 5-bit mask 0xF800 the shift is 11 and max is 31, so 31 maps to 255
    // and 16 maps to 131.
    const unsigned long max = mask >> shift;
    return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

// A zero-width border and black background. Mapping and syncing makes the window exist on the
// server before its id is handed to anyone.
ParentWindow::ParentWindow(int width, int height) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) throw std::runtime_error("ParentWindow: cannot open the X display");
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, BlackPixel(display_, screen),
                                  BlackPixel(display_, screen));
    XMapWindow(display_, window_);
    XSync(display_, False);
}

ParentWindow::~ParentWindow() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

std::vector<Window> children(Display* display, Window window) {
    ErrorTrap t(display);
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    std::vector<Window> out;
    // The child list is copied only when the query returned success and no X error was trapped.
    if (XQueryTree(display, window, &root, &parent, &kids, &n) && !t.failed()) out.assign(kids, kids + n);
    if (kids) XFree(kids);
    return out;
}

// The window counts as existing only if both the attribute query and the tree query succeed
// without an error. The parent comes from the tree query.
WindowInfo windowInfo(Display* display, Window window) {
    ErrorTrap t(display);
    WindowInfo info;
    XWindowAttributes a;
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    const bool gotAttrs = XGetWindowAttributes(display, window, &a) != 0;
    const bool gotTree = XQueryTree(display, window, &root, &parent, &kids, &n) != 0;
    if (kids) XFree(kids);
    if (!gotAttrs || !gotTree || t.failed()) return info;
    info.exists = true;
    info.mapped = a.map_state != IsUnmapped;
    info.width = a.width;
    info.height = a.height;
    info.parent = parent;
    return info;
}

void destroyWindow(Display* display, Window window) {
    XDestroyWindow(display, window);
    XSync(display, False);
}

// The X requests run in a scope, so the trap's handler is restored before conversion. An image
// that arrived alongside an error is discarded.
cairo_surface_t* grab(Display* display, Window window) {
    XWindowAttributes a;
    XImage* image = nullptr;
    {
        ErrorTrap t(display);
        if (!XGetWindowAttributes(display, window, &a)) return nullptr;
        image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                          AllPlanes, ZPixmap);
        if (t.failed() && image) {
            XDestroyImage(image);
            image = nullptr;
        }
    }
    if (!image) return nullptr;
    // Each pixel is rebuilt as 0x00RRGGBB from the visual's masks. Rows are addressed by cairo's
    // stride, which can exceed width * 4. flush before and mark_dirty after bracket cairo's rule
    // for writing the surface data directly.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < a.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < a.width; ++x) {
            const unsigned long px = XGetPixel(image, x, y);
            row[x] = (channel(px, image->red_mask) << 16) | (channel(px, image->green_mask) << 8) |
                     channel(px, image->blue_mask);
        }
    }
    cairo_surface_mark_dirty(s);
    XDestroyImage(image);
    return s;
}

bool grabPng(Display* display, Window window, const std::string& path) {
    cairo_surface_t* s = grab(display, window);
    if (!s) return false;
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

void pointerTo(Display* display, Window window, int x, int y) {
    Window root = DefaultRootWindow(display), child = 0;
    int rx = 0, ry = 0;
    // XTest motion takes root coordinates, so the window-relative point is translated first.
    XTranslateCoordinates(display, window, root, x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, CurrentTime);
    XSync(display, False);
}

void buttonPress(Display* display, unsigned button) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XSync(display, False);
}

void buttonRelease(Display* display, unsigned button) {
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

void scroll(Display* display, bool up) {
    const unsigned button = up ? 4 : 5;
    buttonPress(display, button);
    buttonRelease(display, button);
}

void keyChord(Display* display, std::initializer_list<KeySym> keys) {
    for (KeySym k : keys) XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), True, CurrentTime);
    // Walks the list backwards, so the last key pressed is the first released.
    for (auto it = keys.end(); it != keys.begin();) {
        --it;
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *it), False, CurrentTime);
    }
    XSync(display, False);
}

}  // namespace oeqhost
