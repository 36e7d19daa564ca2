// The two threads a host runs the plug-in on, at the same time: an audio thread that
// processes without pause, and the main thread with the editor's edits, parameter
// flushes and state loads and saves. Meant to run under ThreadSanitizer as well. The audio
// thread's process calls are counted: no allocation, free, blocking lock or system call.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/audio.h"
#include "host/events.h"
#include "host/host.h"
#include "host/process.h"
#include "host/streams.h"
#include "plugin/editor_queue.h"
#include "tests/plugin/internal.h"
#include "tests/support/fixed_events.h"
#include "tests/support/realtime_counters.h"

namespace {

constexpr double RATE = 48000;
constexpr uint32_t MAX_BLOCK = 256;

// A host's audio thread: process calls back to back with noise in and the output events
// collected, until stopped. `hostLock` is the host's own serialisation of process and
// flush, which CLAP never runs at the same time. Only the process calls are counted.
class AudioThread {
public:
    AudioThread(oeqhost::Host& host, const clap_plugin_t* plugin, std::mutex& hostLock,
                std::vector<oeqhost::OutputEvents::Rec>& seen)
        : host_(host), plugin_(plugin), hostLock_(hostLock), seen_(seen) {
        thread_ = std::thread([this] { run(); });
        // Edits only start once blocks are running.
        while (blocks_.load() < 2) std::this_thread::yield();
    }
    ~AudioThread() { stop(); }

    void stop() {
        if (!thread_.joinable()) return;
        stop_.store(true);
        thread_.join();
    }
    long blocks() const { return blocks_.load(); }
    bool allFinite() const { return finite_.load(); }
    // What the process calls did that an audio thread must not.
    oeqtest::RealtimeCounts counted() const { return counted_; }

private:
    void run() {
        oeqhost::Host::AudioThreadScope scope(host_);
        plugin_->start_processing(plugin_);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        oeqhost::AudioBuffer in(2, MAX_BLOCK), out(2, MAX_BLOCK);
        oeqtest::FixedEvents events(1 << 16);
        // A thread's first allocation sets up its arena, with system calls of its own.
        void* volatile warm = std::malloc(1);
        std::free(warm);
        oeqtest::trapSyscalls();
        while (!stop_.load()) {
            const uint32_t n = 32 + rng() % (MAX_BLOCK - 31);
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < n; ++i) in.f32(c)[i] = noise(rng);
            {
                std::lock_guard<std::mutex> lock(hostLock_);
                clap_process_t p = oeqhost::makeProcess(&in, &out, n, nullptr, nullptr);
                p.out_events = events.list();
                const oeqtest::RealtimeCounts before = oeqtest::realtimeCounts();
                {
                    oeqtest::Counting counting;
                    plugin_->process(plugin_, &p);
                }
                counted_ += oeqtest::realtimeCounts() - before;
                events.takeInto(seen_);
            }
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < n; ++i)
                    if (!std::isfinite(out.f32(c)[i])) finite_.store(false);
            blocks_.fetch_add(1);
        }
        plugin_->stop_processing(plugin_);
    }

    oeqhost::Host& host_;
    const clap_plugin_t* plugin_;
    std::mutex& hostLock_;
    std::vector<oeqhost::OutputEvents::Rec>& seen_;
    std::atomic<bool> stop_{false};
    std::atomic<long> blocks_{0};
    std::atomic<bool> finite_{true};
    oeqtest::RealtimeCounts counted_;  // read after stop()
    std::thread thread_;
};

// The editor's edits from the main thread while the audio thread drains them into its
// output events: the audio thread never allocates, frees, locks or calls the kernel for it;
// the host sees every gesture closed and each parameter's values in the order they were made
// (all of them while the queue keeps up; while the host stalls and the queue is full, the
// newer ones), and the store ends at the last edit, which is also the last value the host got.
TEST(Threading, EditorEditsWhileProcessing) {
    oeqhost::Host host;
    LocalInstance inst(host.clap());
    Plugin& p = *inst.rec;
    const auto* params = static_cast<const clap_plugin_params_t*>(inst.plugin->get_extension(inst.plugin, CLAP_EXT_PARAMS));
    ASSERT_TRUE(inst.plugin->activate(inst.plugin, RATE, 1, MAX_BLOCK));

    std::mutex hostLock;
    std::vector<oeqhost::OutputEvents::Rec> seen;
    std::map<clap_id, std::vector<double>> made;  // per parameter, the values edits changed it to
    oeqtest::RealtimeCounts counted;
    {
        AudioThread audio(host, inst.plugin, hostLock, seen);
        std::mt19937 rng(11);
        auto edit = [&](bool mayFlush) {
            const int id = static_cast<int>(rng() % oeq::PARAM_COUNT);
            const int what = static_cast<int>(rng() % 10);
            if (what == 0) {
                editorGesture(p, id, true);
            } else if (what == 1) {
                editorGesture(p, id, false);
            } else if (what == 2 && mayFlush) {
                // The host flushes between blocks, never during one.
                std::lock_guard<std::mutex> lock(hostLock);
                oeqhost::InputEvents in;
                oeqhost::OutputEvents out;
                params->flush(inst.plugin, in.list(), out.list());
                const auto recs = out.records();
                seen.insert(seen.end(), recs.begin(), recs.end());
            } else {
                const oeq::ParamDesc& d = oeq::PD[id];
                // A little beyond the range sometimes: the editor clamps.
                const double v = d.min - 1 + (d.max - d.min + 2) * (rng() % 1001) / 1000.0;
                const double stored = oeq::clampParam(oeq::STEREO_EDITION, id, v);
                if (stored != p.core.values[id].load()) made[static_cast<clap_id>(id)].push_back(stored);
                editorSetParam(p, id, v);
            }
        };
        // Enough edits, and enough blocks that many of them fell between edits.
        for (int i = 0; i < 6000 || audio.blocks() < 1000; ++i) {
            edit(true);
            if (i % 64 == 0) std::this_thread::yield();
            if (i == 2000 || i == 4000) {
                // A host that stalls for a while: the edits meanwhile overflow the queue.
                std::lock_guard<std::mutex> stall(hostLock);
                for (int k = 0; k < 3000; ++k) edit(false);
            }
        }
        editorEndOpenGesture(p);
        audio.stop();
        EXPECT_TRUE(audio.allFinite());
        counted = audio.counted();
    }
    EXPECT_EQ(counted, oeqtest::RealtimeCounts{}) << "on the audio thread";
    // The final drain, as a host flushes after the last request.
    oeqhost::InputEvents in;
    oeqhost::OutputEvents out;
    params->flush(inst.plugin, in.list(), out.list());
    const auto rest = out.records();
    seen.insert(seen.end(), rest.begin(), rest.end());

    std::map<clap_id, bool> open;
    std::map<clap_id, std::vector<double>> arrived;
    for (const auto& r : seen) {
        ASSERT_LT(r.param, static_cast<clap_id>(oeq::PARAM_COUNT));
        if (r.type == CLAP_EVENT_PARAM_GESTURE_BEGIN) {
            EXPECT_FALSE(open[r.param]) << "second begin for " << r.param;
            open[r.param] = true;
        } else if (r.type == CLAP_EVENT_PARAM_GESTURE_END) {
            EXPECT_TRUE(open[r.param]) << "end without begin for " << r.param;
            open[r.param] = false;
        } else {
            ASSERT_EQ(r.type, CLAP_EVENT_PARAM_VALUE);
            EXPECT_TRUE(open[r.param]) << "value outside a gesture for " << r.param;
            arrived[r.param].push_back(r.value);
        }
    }
    for (const auto& o : open) EXPECT_FALSE(o.second) << "gesture of " << o.first << " never ended";
    for (clap_id id = 0; id < oeq::PARAM_COUNT; ++id) {
        const std::vector<double>& m = made[id];
        const std::vector<double>& a = arrived[id];
        // In the order made, none invented: a subsequence of what was made, ending at its end.
        size_t at = 0;
        for (double v : a) {
            while (at < m.size() && m[at] != v) ++at;
            ASSERT_LT(at, m.size()) << "parameter " << id << ": a value out of order or never made";
            ++at;
        }
        if (!m.empty()) {
            ASSERT_FALSE(a.empty()) << "parameter " << id;
            EXPECT_EQ(a.back(), m.back()) << "parameter " << id;
        }
        EXPECT_GT(a.size(), m.size() / 4) << "parameter " << id << ": most values arrive";
        EXPECT_EQ(p.core.values[id].load(), m.empty() ? oeq::PD[id].def : m.back()) << "parameter " << id;
    }
    EXPECT_TRUE(host.threadViolations().empty());
}

// COMPARE from the editor's thread while the audio thread plays: the key and the meters
// switched at random, the figure read as the status line reads it. The audio thread neither
// waits nor allocates for it, and the figure is always a number the meters made, or unknown.
TEST(Threading, CompareWhileProcessing) {
    oeqhost::Host host;
    LocalInstance inst(host.clap());
    oeq::Processor& core = inst.rec->core;
    ASSERT_TRUE(inst.plugin->activate(inst.plugin, RATE, 1, MAX_BLOCK));
    core.values[oeq::P_HIGH_GAIN].store(4.0);
    core.changed.store(true);
    core.measureLoudness.store(true);
    std::mutex hostLock;
    std::vector<oeqhost::OutputEvents::Rec> seen;
    oeqtest::RealtimeCounts counted;
    bool known = false;
    {
        AudioThread audio(host, inst.plugin, hostLock, seen);
        std::mt19937 rng(5);
        // Switches for the first half; the second, over 10 s of music, leaves the meters time
        // to fill their 3 s window.
        while (audio.blocks() < 4000) {
            const unsigned what = audio.blocks() < 2000 ? rng() % 100 : 100;
            if (what == 0) core.compare.store(!core.compare.load());
            if (what == 1) core.measureLoudness.store(!core.measureLoudness.load());
            if (what >= 2 && what <= 3) core.measureLoudness.store(true);
            if (what == 100) {
                core.compare.store(false);
                core.measureLoudness.store(true);
            }
            const double change = core.loudnessChange();
            ASSERT_TRUE(std::isnan(change) || std::fabs(change) < 20.0) << change;
            known = known || std::isfinite(change);
            std::this_thread::yield();
        }
        audio.stop();
        EXPECT_TRUE(audio.allFinite());
        counted = audio.counted();
    }
    EXPECT_EQ(counted, oeqtest::RealtimeCounts{}) << "on the audio thread";
    EXPECT_TRUE(known) << "the meters never made a figure";
}

// A saved text for the given values, as the plug-in writes it.
std::string stateText(const double* values) {
    std::string text;
    char line[64];
    for (int id = 0; id < oeq::PARAM_COUNT; ++id) {
        std::snprintf(line, sizeof line, "%d=%.17g\n", id, values[id]);
        text += line;
    }
    return text;
}

// State loads and saves on the main thread while the audio thread picks the loaded
// values up block by block: each load reads back as loaded.
TEST(Threading, StateLoadsAndSavesWhileProcessing) {
    oeqhost::Host host;
    LocalInstance inst(host.clap());
    const auto* state = static_cast<const clap_plugin_state_t*>(inst.plugin->get_extension(inst.plugin, CLAP_EXT_STATE));
    ASSERT_TRUE(inst.plugin->activate(inst.plugin, RATE, 1, MAX_BLOCK));

    std::mutex hostLock;
    std::vector<oeqhost::OutputEvents::Rec> seen;
    AudioThread audio(host, inst.plugin, hostLock, seen);
    std::mt19937 rng(5);
    for (int i = 0; i < 1500 || audio.blocks() < 1000; ++i) {
        double v[oeq::PARAM_COUNT];
        for (int id = 0; id < oeq::PARAM_COUNT; ++id) {
            const oeq::ParamDesc& d = oeq::PD[id];
            v[id] = d.min + (d.max - d.min) * (rng() % 100001) / 100000.0;
        }
        const std::string text = stateText(v);
        oeqhost::IStream is(text, 1 + rng() % 300);
        ASSERT_TRUE(state->load(inst.plugin, is.stream()));
        oeqhost::OStream os(1 + rng() % 300);
        ASSERT_TRUE(state->save(inst.plugin, os.stream()));
        ASSERT_EQ(os.data, text) << "load " << i;
        if (i % 16 == 0) std::this_thread::yield();
    }
    audio.stop();
    EXPECT_TRUE(audio.allFinite());
    EXPECT_TRUE(seen.empty());  // no edits, so nothing for the host
}

}  // namespace
