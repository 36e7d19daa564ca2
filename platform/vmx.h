// X11 helpers: the registry of the plug-in's own display connections and the guard
// that keeps X errors on them away from the host's error handler.
#pragma once

#include <X11/Xlib.h>

#include <mutex>
#include <set>

namespace vmx {

struct Reg {
    std::mutex lock;                // guards displays; never held during an X call
    std::set<Display*> displays;    // connections opened by our instances, not yet closed
    void add(Display* d);
    void remove(Display* d);
    bool has(Display* d);
    std::set<Display*> copy();
};

Reg& reg();

int onError(Display* display, XErrorEvent* event);

using ErrorHandler = int (*)(Display*, XErrorEvent*);
int& depth();            // guards open on this thread
ErrorHandler& prevH();   // handler in force when this thread's outermost guard opened

// Brackets every function that makes X calls. Only the outermost guard of a thread
// installs onError and puts the previous handler back.
class Guard {
public:
    Guard();
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

}  // namespace vmx
