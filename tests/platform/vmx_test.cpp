// The error guard against a real X server: real protocol errors, provoked by mapping a
// window id that does not exist, on real connections.
// GoogleTest before Xlib: Xlib's macros (None, Bool, ...) break GoogleTest's headers.
#include <gtest/gtest.h>

#include "platform/vmx.h"
#include "tests/support/xserver.h"

#include <iterator>
#include <thread>

namespace {

auto* const xserver = oeqtest::installXServerEnvironment();

// Stands in for the host's error handler.
struct Seen {
    int calls = 0;
    Display* display = nullptr;
    XErrorEvent* event = nullptr;
    XErrorEvent copy{};
} seen;

int hostHandler(Display* d, XErrorEvent* e) {
    ++seen.calls;
    seen.display = d;
    seen.event = e;
    seen.copy = *e;
    return 77;
}

int thirdParty(Display*, XErrorEvent*) { return 0; }

vmx::ErrorHandler current() {
    vmx::ErrorHandler h = XSetErrorHandler(nullptr);
    XSetErrorHandler(h);
    return h;
}

vmx::ErrorHandler xlibDefault() {
    vmx::ErrorHandler before = XSetErrorHandler(nullptr);
    vmx::ErrorHandler def = XSetErrorHandler(before);
    return def;
}

// A resource id from our own client's range that was never allocated.
Window bogusWindow(Display* d) { return XAllocID(d); }

class Vmx : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        seen = Seen{};
        XSetErrorHandler(hostHandler);
    }
    void TearDown() override {
        vmx::reg().remove(display);
        XSetErrorHandler(nullptr);
        if (display) XCloseDisplay(display);
    }
    Display* display = nullptr;
};

TEST_F(Vmx, ErrorsGoToThePreviousHandlerOnlyForForeignConnections) {
    const struct {
        bool registered;
        bool syncInside;  // false: the error is still in flight when the guard closes
        int hostCalls;
    } rows[] = {
        {true, true, 0},
        {true, false, 0},
        {false, true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "registered " << row.registered << " sync " << row.syncInside);
        seen = Seen{};
        if (row.registered) vmx::reg().add(display);
        const Window bogus = bogusWindow(display);
        {
            vmx::Guard g;
            XMapWindow(display, bogus);
            if (row.syncInside) XSync(display, False);
        }
        XSync(display, False);
        vmx::reg().remove(display);
        EXPECT_EQ(seen.calls, row.hostCalls);
        if (row.hostCalls) {
            EXPECT_EQ(seen.display, display);
            EXPECT_EQ(seen.copy.error_code, BadWindow);
            EXPECT_EQ(seen.copy.resourceid, bogus);
        }
        EXPECT_EQ(current(), hostHandler);
    }
}

TEST_F(Vmx, ForeignErrorIsPassedOnUnchangedWithItsResult) {
    XErrorEvent event{};
    event.type = 0;
    event.error_code = BadDrawable;
    vmx::Guard g;
    EXPECT_EQ(vmx::onError(display, &event), 77);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.display, display);
    EXPECT_EQ(seen.event, &event);

    // A thread without a guard of its own knows no previous handler, even while this
    // thread has one open.
    int fromOtherThread = -1;
    std::thread([&] { fromOtherThread = vmx::onError(display, &event); }).join();
    EXPECT_EQ(fromOtherThread, 0);
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(Vmx, OnlyTheOutermostGuardInstallsAndRestores) {
    vmx::reg().add(display);
    unsigned long serial = 0;
    {
        vmx::Guard outer;
        EXPECT_EQ(vmx::depth(), 1);
        EXPECT_EQ(current(), vmx::onError);
        {
            vmx::Guard inner;
            EXPECT_EQ(vmx::depth(), 2);
            EXPECT_EQ(vmx::prevH(), hostHandler);
            serial = NextRequest(display);
            XMapWindow(display, bogusWindow(display));
        }
        EXPECT_EQ(vmx::depth(), 1);
        EXPECT_EQ(current(), vmx::onError);
        EXPECT_EQ(vmx::prevH(), hostHandler);
        // The inner exit did not sync: the server's answer to the request is not read yet.
        EXPECT_LT(LastKnownRequestProcessed(display), serial);
    }
    EXPECT_GE(LastKnownRequestProcessed(display), serial);
    EXPECT_EQ(vmx::depth(), 0);
    EXPECT_EQ(vmx::prevH(), nullptr);
    EXPECT_EQ(current(), hostHandler);
    EXPECT_EQ(seen.calls, 0);

    // With every request answered no error can still come, so the exit spares the
    // round trip: an idle timer tick costs no exchange with the server.
    const unsigned long next = NextRequest(display);
    { vmx::Guard idle; }
    EXPECT_EQ(NextRequest(display), next);
}

TEST_F(Vmx, HandlerAfterTheGuardCloses) {
    const vmx::ErrorHandler def = xlibDefault();
    const struct {
        vmx::ErrorHandler before;
        bool thirdPartyInside;
        vmx::ErrorHandler after;
    } rows[] = {
        {hostHandler, false, hostHandler},
        {hostHandler, true, thirdParty},
        {vmx::onError, false, def},  // nothing worth saving: Xlib's own handler comes back
        {vmx::onError, true, thirdParty},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        XSetErrorHandler(rows[i].before);
        {
            vmx::Guard g;
            EXPECT_EQ(vmx::prevH(), rows[i].before == vmx::onError ? nullptr : rows[i].before);
            if (rows[i].thirdPartyInside) XSetErrorHandler(thirdParty);
        }
        EXPECT_EQ(current(), rows[i].after);
        EXPECT_EQ(vmx::prevH(), nullptr);
    }
}

TEST(VmxReg, HoldsEachDisplayOnce) {
    auto* a = reinterpret_cast<Display*>(0x1000);
    auto* b = reinterpret_cast<Display*>(0x2000);
    vmx::Reg& r = vmx::reg();
    r.add(a);
    r.add(a);
    EXPECT_EQ(r.copy(), std::set<Display*>{a});
    r.remove(b);
    EXPECT_EQ(r.copy(), std::set<Display*>{a});
    EXPECT_TRUE(r.has(a));
    EXPECT_FALSE(r.has(b));
    r.remove(a);
    EXPECT_TRUE(r.copy().empty());
}

}  // namespace
