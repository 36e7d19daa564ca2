// The host timer is the editor's only event loop: every tick publishes the status
// line and pumps the window.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "gui/gui.h"
#include "platform/editor.h"
#include "platform/vmx.h"
#include "plugin/boundary.h"

namespace {

const char SEPARATOR[] = " \xC2\xB7 ";  // space, middle dot, space
// The CPU figure alone is republished every this many ticks (about half a second).
constexpr int STATUS_REFRESH_TICKS = 15;

void on_timer(const clap_plugin_t* plugin, clap_id) {
    Plugin* p = self(plugin);
    if (!p) return;
    try {
        vmx::Guard guard;
        // The tick never blocks the host's main thread: a busy editor skips it.
        std::unique_lock<std::recursive_mutex> lock(p->guiLock, std::try_to_lock);
        if (!lock.owns_lock() || !p->gui) return;
        try {
            updateStatus(*p);
            p->gui->pump();
        } catch (...) {
            // A failed tick is dropped; the next one starts afresh.
        }
    } catch (...) {
    }
}

}  // namespace

const clap_plugin_timer_support_t EXT_TIMER = {on_timer};

void updateStatus(Plugin& p) {
    char text[160];
    std::snprintf(text, sizeof text, "CPU %.1f %% of one core%s%s%s%.0f Hz%s", p.cpuShare.load() * 100.0, SEPARATOR,
                  p.channels[0].factor >= 2 ? "2x internal rate" : "1x", SEPARATOR, p.sampleRate,
                  p.idle.load() ? " \xC2\xB7 idle (silent input)" : "");
    const char* tail = std::strstr(text, SEPARATOR);
    const std::string tailText = tail ? tail : "";
    ++p.statusAge;
    if (p.statusAge >= STATUS_REFRESH_TICKS || tailText != p.statusTail || p.status.empty()) {
        p.statusAge = 0;
        p.statusTail = tailText;
        p.status = text;
    }
}
