// Xlib has one error handler per process and its default one ends the process, so the
// plug-in must never leave an error on its own connections to whatever handler the host
// has installed, nor swallow the host's errors.
#include "platform/vmx.h"

namespace vmx {

void Reg::add(Display* d) {
    std::lock_guard<std::mutex> hold(lock);
    displays.insert(d);
}

void Reg::remove(Display* d) {
    std::lock_guard<std::mutex> hold(lock);
    displays.erase(d);
}

bool Reg::has(Display* d) {
    std::lock_guard<std::mutex> hold(lock);
    return displays.count(d) != 0;
}

std::set<Display*> Reg::copy() {
    std::lock_guard<std::mutex> hold(lock);
    return displays;
}

Reg& reg() {
    static Reg r;
    return r;
}

// Per thread, so that a guard opened on some other thread cannot overwrite the handler
// the main thread saved.
int& depth() {
    static thread_local int d = 0;
    return d;
}

ErrorHandler& prevH() {
    static thread_local ErrorHandler h = nullptr;
    return h;
}

int onError(Display* display, XErrorEvent* event) {
    // has() lets go of the lock before the previous handler runs: that handler may well
    // make X calls that end up here again.
    if (reg().has(display)) return 0;
    ErrorHandler prev = prevH();
    if (prev && prev != onError) return prev(display, event);
    return 0;
}

Guard::Guard() {
    if (depth()++ != 0) return;
    ErrorHandler old = XSetErrorHandler(onError);
    // Saving ourselves would make onError call itself for foreign errors.
    prevH() = (old == onError) ? nullptr : old;
}

namespace {

// Whether the server may still owe us an answer, and so possibly an error, on d. When
// every request sent has been answered, no error can come any more, and the round
// trip of a sync would only cost the idle timer tick its time.
bool inFlight(Display* d) { return NextRequest(d) - 1 != LastKnownRequestProcessed(d); }

}  // namespace

Guard::~Guard() {
    if (--depth() != 0) return;
    // Errors still in flight on our connections must arrive while onError is in force.
    // XSync can run onError, which takes the registry lock, hence the copy.
    for (Display* d : reg().copy())
        if (inFlight(d)) XSync(d, False);
    ErrorHandler replaced = XSetErrorHandler(prevH());
    // Someone installed a handler of their own while we were open; taking it away would
    // silence them, so put it back.
    if (replaced != onError) XSetErrorHandler(replaced);
    prevH() = nullptr;
}

}  // namespace vmx
