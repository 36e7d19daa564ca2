#pragma once
// The host side of the ABI: a clap_host_t whose callbacks record what the plug-in asked for.

#include "clap/clap.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace oeqhost {

class Host {
public:
    // Which host extensions get_extension hands out; a switched-off one answers null,
    // so tests can check that the plug-in copes without it.
    struct Options {
        bool params = true;
        bool timerSupport = true;
        bool threadCheck = true;
        bool log = true;
        bool presetLoad = true;
    };

    // What the plug-in told through the host's preset-load extension.
    struct PresetLoad {
        bool loaded;  // false: on_error
        std::string location, key, message;
    };

    struct Clear {
        clap_id param;
        clap_param_clear_flags flags;
    };

    struct LogEntry {
        clap_log_severity severity;
        std::string message;
    };

    // The constructing thread becomes the main thread.
    Host();
    explicit Host(Options options);
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    const clap_host_t* clap() const { return &host_; }
    const Options& options() const { return options_; }

    // Thread roles as the plug-in sees them through clap.thread-check.
    // A default-constructed id means "no audio thread".
    void setAudioThread(std::thread::id id) { audioThread_.store(id); }
    std::thread::id audioThread() const { return audioThread_.load(); }
    std::thread::id mainThread() const { return mainThread_; }
    bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }
    bool isAudioThread() const { return std::this_thread::get_id() == audioThread_.load(); }

    // Marks the current thread as the audio thread for its lifetime, then restores the previous one.
    class AudioThreadScope {
    public:
        explicit AudioThreadScope(Host& host) : host_(host), previous_(host.audioThread()) {
            host_.setAudioThread(std::this_thread::get_id());
        }
        ~AudioThreadScope() { host_.setAudioThread(previous_); }
        AudioThreadScope(const AudioThreadScope&) = delete;
        AudioThreadScope& operator=(const AudioThreadScope&) = delete;

    private:
        Host& host_;
        std::thread::id previous_;
    };

    // Calls the plug-in's on_timer once for every registered timer (no-op without clap.timer-support).
    void fireTimers(const clap_plugin_t* plugin);

    // Everything the plug-in did through the host table, in call order.
    std::vector<std::string> extensionQueries() const;
    bool askedFor(const std::string& extensionId) const;
    std::vector<clap_param_rescan_flags> rescans() const;
    std::vector<Clear> clears() const;
    std::vector<LogEntry> logs() const;
    std::vector<PresetLoad> presetLoads() const;
    std::map<clap_id, uint32_t> timers() const;  // id -> period in ms
    // Host calls made on a thread CLAP does not allow for them, e.g. "rescan off the main thread".
    std::vector<std::string> threadViolations() const;
    void clearRecords();  // forgets queries, rescans, clears, logs, violations and zeroes the counters

    std::atomic<int> restartRequests{0};
    std::atomic<int> processRequests{0};
    std::atomic<int> callbackRequests{0};
    std::atomic<int> flushRequests{0};

private:
    friend struct HostCallbacks;

    void violation(const char* what);

    Options options_;
    clap_host_t host_;
    std::thread::id mainThread_;
    std::atomic<std::thread::id> audioThread_{};

    mutable std::mutex lock_;  // guards everything below; the plug-in may call from any thread
    std::vector<std::string> queries_;
    std::vector<clap_param_rescan_flags> rescans_;
    std::vector<Clear> clears_;
    std::vector<LogEntry> logs_;
    std::map<clap_id, uint32_t> timers_;
    clap_id nextTimer_ = 1000;
    std::vector<std::string> violations_;
    std::vector<PresetLoad> presetLoads_;
};

}  // namespace oeqhost
