/*
 * Implements the clap_host_t a plug-in is created with: its host_data points back at the Host, and
 * HostCallbacks turns each ABI call into a record under lock_, a counter increment, or a
 * thread-role check that appends to the violation list. get_extension hands out the static
 * callback tables only for extensions switched on in Options. The test reads the records through
 * the locked getters, drives timers with fireTimers, and wipes the records with clearRecords
 * between steps.
 */
#include "host/host.h"

#include <cstring>

#ifndef OEQHOST_VERSION
// Used only when the build defines no version string of its own.
#define OEQHOST_VERSION "0"
#endif

namespace oeqhost {

struct HostCallbacks {
    // Valid because the constructor stores this as host_data and Host can be neither copied nor
    // moved.
    static Host& self(const clap_host_t* h) { return *static_cast<Host*>(h->host_data); }

    static const void* getExtension(const clap_host_t* h, const char* id) {
        Host& host = self(h);
        if (!id) return nullptr;
        {
            std::lock_guard<std::mutex> g(host.lock_);
            // Recorded before the option check, so askedFor also reports extensions the host then
            // refuses; a null id returns before it is recorded.
            host.queries_.emplace_back(id);
        }
        // options_ is read without the lock; it is set in the constructor and only read
        // afterwards.
        const Host::Options& o = host.options_;
        if (o.params && std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &PARAMS;
        if (o.timerSupport && std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &TIMER;
        if (o.threadCheck && std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0) return &THREAD_CHECK;
        if (o.log && std::strcmp(id, CLAP_EXT_LOG) == 0) return &LOG;
        if (o.presetLoad && std::strcmp(id, CLAP_EXT_PRESET_LOAD) == 0) return &PRESET_LOAD;
        return nullptr;
    }

    static void requestRestart(const clap_host_t* h) { ++self(h).restartRequests; }
    static void requestProcess(const clap_host_t* h) { ++self(h).processRequests; }
    static void requestCallback(const clap_host_t* h) { ++self(h).callbackRequests; }

    static void rescan(const clap_host_t* h, clap_param_rescan_flags flags) {
        Host& host = self(h);
        // A call from the wrong thread is noted as a violation but still recorded, so tests see
        // both.
        if (!host.isMainThread()) host.violation("params.rescan off the main thread");
        std::lock_guard<std::mutex> g(host.lock_);
        host.rescans_.push_back(flags);
    }

    static void clear(const clap_host_t* h, clap_id param, clap_param_clear_flags flags) {
        Host& host = self(h);
        if (!host.isMainThread()) host.violation("params.clear off the main thread");
        std::lock_guard<std::mutex> g(host.lock_);
        host.clears_.push_back({param, flags});
    }

    static void requestFlush(const clap_host_t* h) {
        Host& host = self(h);
        // The audio thread flushes by itself at the end of the block; asking from there is a fault.
        if (host.isAudioThread()) host.violation("params.request_flush on the audio thread");
        ++host.flushRequests;
    }

    static bool registerTimer(const clap_host_t* h, uint32_t periodMs, clap_id* timerId) {
        Host& host = self(h);
        if (!host.isMainThread()) host.violation("timer-support.register_timer off the main thread");
        // A null out-pointer fails only after the thread check, so the violation is noted either
        // way.
        if (!timerId) return false;
        std::lock_guard<std::mutex> g(host.lock_);
        // Ids start at 1000 and only grow, so an unregistered id is never handed out again by the
        // same Host.
        const clap_id id = host.nextTimer_++;
        host.timers_[id] = periodMs;
        *timerId = id;
        return true;
    }

    static bool unregisterTimer(const clap_host_t* h, clap_id timerId) {
        Host& host = self(h);
        if (!host.isMainThread()) host.violation("timer-support.unregister_timer off the main thread");
        std::lock_guard<std::mutex> g(host.lock_);
        // True only when the id was registered; a second unregister of the same id returns false.
        return host.timers_.erase(timerId) == 1;
    }

    static bool isMainThread(const clap_host_t* h) { return self(h).isMainThread(); }
    static bool isAudioThread(const clap_host_t* h) { return self(h).isAudioThread(); }

    static void log(const clap_host_t* h, clap_log_severity severity, const char* msg) {
        Host& host = self(h);
        std::lock_guard<std::mutex> g(host.lock_);
        // A null message is stored as an empty string.
        host.logs_.push_back({severity, msg ? msg : ""});
    }

    // The location kind and OS error code are not recorded; null strings become empty.
    static void presetLoadError(const clap_host_t* h, uint32_t, const char* location, const char* key, int32_t,
                                const char* msg) {
        Host& host = self(h);
        if (!host.isMainThread()) host.violation("preset-load.on_error off the main thread");
        std::lock_guard<std::mutex> g(host.lock_);
        host.presetLoads_.push_back({false, location ? location : "", key ? key : "", msg ? msg : ""});
    }

    static void presetLoaded(const clap_host_t* h, uint32_t, const char* location, const char* key) {
        Host& host = self(h);
        if (!host.isMainThread()) host.violation("preset-load.loaded off the main thread");
        std::lock_guard<std::mutex> g(host.lock_);
        host.presetLoads_.push_back({true, location ? location : "", key ? key : "", ""});
    }

    static constexpr clap_host_params_t PARAMS = {rescan, clear, requestFlush};
    static constexpr clap_host_preset_load_t PRESET_LOAD = {presetLoadError, presetLoaded};
    static constexpr clap_host_timer_support_t TIMER = {registerTimer, unregisterTimer};
    static constexpr clap_host_thread_check_t THREAD_CHECK = {isMainThread, isAudioThread};
    static constexpr clap_host_log_t LOG = {log};
};

constexpr clap_host_params_t HostCallbacks::PARAMS;
constexpr clap_host_timer_support_t HostCallbacks::TIMER;
constexpr clap_host_thread_check_t HostCallbacks::THREAD_CHECK;
constexpr clap_host_log_t HostCallbacks::LOG;
constexpr clap_host_preset_load_t HostCallbacks::PRESET_LOAD;

Host::Host() : Host(Options{}) {}

Host::Host(Options options) : options_(options), mainThread_(std::this_thread::get_id()) {
    // host_data is this, which the callbacks cast back; the last three entries are the request
    // callbacks, which only bump atomic counters.
    host_ = clap_host_t{CLAP_VERSION_INIT,
                        this,
                        "ostrel host",
                        "Ostrel",
                        "",
                        OEQHOST_VERSION,
                        HostCallbacks::getExtension,
                        HostCallbacks::requestRestart,
                        HostCallbacks::requestProcess,
                        HostCallbacks::requestCallback};
}

void Host::fireTimers(const clap_plugin_t* plugin) {
    if (!plugin || !plugin->get_extension) return;
    auto* timer = static_cast<const clap_plugin_timer_support_t*>(plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
    // A plug-in without the timer extension or on_timer gets no calls at all, even with timers
    // registered.
    if (!timer || !timer->on_timer) return;
    // A snapshot, because on_timer may register or unregister timers.
    std::vector<clap_id> ids;
    {
        std::lock_guard<std::mutex> g(lock_);
        for (const auto& t : timers_) ids.push_back(t.first);
    }
    // The lock is dropped around on_timer because the plug-in may call register_timer or
    // unregister_timer from it, and those lock the same non-recursive mutex; holding it would
    // deadlock. Timers added during this round first fire on the next one.
    for (clap_id id : ids) {
        bool live;
        {
            std::lock_guard<std::mutex> g(lock_);
            live = timers_.count(id) != 0;
        }
        // A timer unregistered by an earlier tick of this round must not fire any more.
        if (live) timer->on_timer(plugin, id);
    }
}

void Host::violation(const char* what) {
    std::lock_guard<std::mutex> g(lock_);
    violations_.emplace_back(what);
}

std::vector<std::string> Host::extensionQueries() const {
    std::lock_guard<std::mutex> g(lock_);
    return queries_;
}

bool Host::askedFor(const std::string& extensionId) const {
    std::lock_guard<std::mutex> g(lock_);
    for (const std::string& q : queries_)
        if (q == extensionId) return true;
    return false;
}

std::vector<clap_param_rescan_flags> Host::rescans() const {
    std::lock_guard<std::mutex> g(lock_);
    return rescans_;
}

std::vector<Host::Clear> Host::clears() const {
    std::lock_guard<std::mutex> g(lock_);
    return clears_;
}

std::vector<Host::LogEntry> Host::logs() const {
    std::lock_guard<std::mutex> g(lock_);
    return logs_;
}

std::vector<Host::PresetLoad> Host::presetLoads() const {
    std::lock_guard<std::mutex> g(lock_);
    return presetLoads_;
}

std::map<clap_id, uint32_t> Host::timers() const {
    std::lock_guard<std::mutex> g(lock_);
    return timers_;
}

std::vector<std::string> Host::threadViolations() const {
    std::lock_guard<std::mutex> g(lock_);
    return violations_;
}

// Leaves the registered timers and the next timer id as they are, since they are live state rather
// than records.
void Host::clearRecords() {
    std::lock_guard<std::mutex> g(lock_);
    queries_.clear();
    rescans_.clear();
    clears_.clear();
    logs_.clear();
    violations_.clear();
    presetLoads_.clear();
    restartRequests = 0;
    processRequests = 0;
    callbackRequests = 0;
    flushRequests = 0;
}

}  // namespace oeqhost
