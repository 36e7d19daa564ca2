// The editor's X window, the same in every plug-in format: the instance's own display
// connection, the child window in the host's window with its cairo surface, and whole
// frames shown in it. Callers hold a vmx::Guard (or a WindowGuard) around each of these.
#pragma once

#include <cstdint>
#include <memory>

struct _XDisplay;
namespace oeqgui {
class Gui;
}
namespace vmx {
class Guard;
}

// The error guard of platform/vmx.h for code that must not see Xlib's declarations:
// held around every entry from the host that reaches the window.
class WindowGuard {
public:
    WindowGuard();
    ~WindowGuard();
    WindowGuard(const WindowGuard&) = delete;
    WindowGuard& operator=(const WindowGuard&) = delete;

private:
    std::unique_ptr<vmx::Guard> guard_;
};

// Opens DISPLAY on a connection of the instance's own and registers it, so that the
// error guard keeps that connection's errors away from the host; null when there is no
// X server.
_XDisplay* openEditorDisplay();
// Waits until the server has answered everything sent on d, so that no late error can
// reach the host, then unregisters and closes it.
void closeEditorDisplay(_XDisplay* d);

// Makes the editor's window, w × h and unmapped, as a child of parent (of the root
// window when parent is 0), with its surface; makes the picture of the edition's fronts on
// first use.
void makeEditorWindow(oeqgui::Gui& g, _XDisplay* d, unsigned long parent, uint32_t w, uint32_t h);
// Surface, scaled picture and window go; the editor object stays.
void dropEditorWindow(oeqgui::Gui& g);
// Takes the size as given; the window follows when there is one.
void resizeEditorWindow(oeqgui::Gui& g, uint32_t w, uint32_t h);
void showEditorWindow(oeqgui::Gui& g);
void hideEditorWindow(oeqgui::Gui& g);
// Paints one whole frame off-screen and shows it in a single step.
void presentFrame(oeqgui::Gui& gui);

// For hosts that resize the window they gave the editor instead of asking it first:
// from now on the pump follows size changes of the parent window (and of the editor's
// own window made from outside) within the editor's widths, keeping its aspect, and
// tells the host's embedding code those limits through the window's size hints.
void followHostSize(oeqgui::Gui& g);
