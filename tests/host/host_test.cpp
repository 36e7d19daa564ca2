/*
 * Drives a Host through the clap_host_t it exposes, as a plug-in would. Each test fetches an
 * extension table with hostExt, calls its function pointers with host.clap(), and then checks what
 * the Host recorded through its own accessors. The Options flags decide which extensions
 * get_extension hands out. Timer ids come from timer support, and fireTimers calls back into a
 * plug-in's timer extension. AudioThreadScope marks the current thread as audio, so calls made
 * from it are counted as thread violations.
 */
#include "host/host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>

using namespace oeqhost;

namespace {

// Returns null when the host does not offer id; the cast only makes sense for the table type that
// id names.
template <class T>
const T* hostExt(const Host& host, const char* id) {
    return static_cast<const T*>(host.clap()->get_extension(host.clap(), id));
}

}  // namespace

TEST(Host, OffersExactlyTheSwitchedOnExtensions) {
    const char* ids[] = {CLAP_EXT_PARAMS, CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_THREAD_CHECK, CLAP_EXT_LOG,
                         CLAP_EXT_PRESET_LOAD};
    // Each pass switches off the flag at index off, so the five ids and the five flags must stay
    // in the same order.
    for (int off = -1; off < 5; ++off) {  // -1: everything on
        Host::Options o;
        bool* flags[] = {&o.params, &o.timerSupport, &o.threadCheck, &o.log, &o.presetLoad};
        if (off >= 0) *flags[off] = false;
        Host host(o);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(hostExt<void>(host, ids[i]) != nullptr, i != off) << ids[i] << " with option " << off << " off";
        EXPECT_EQ(hostExt<void>(host, "clap.gui"), nullptr);
        // A name that only begins with a known id is refused, so matching is on the whole string.
        EXPECT_EQ(hostExt<void>(host, "clap.params.x"), nullptr);
        EXPECT_TRUE(host.askedFor("clap.gui"));
        // Every query is recorded, offered or not: the five ids plus the two refused names make
        // seven in each pass.
        EXPECT_EQ(host.extensionQueries().size(), 7u);
    }
    Host host;
    EXPECT_STREQ(host.clap()->name, "ostrel host");
    EXPECT_EQ(host.clap()->host_data, &host);
}

TEST(Host, TimerIdsAreNeverZeroAndUnregisterOnce) {
    Host host;
    auto* t = hostExt<clap_host_timer_support_t>(host, CLAP_EXT_TIMER_SUPPORT);
    std::set<clap_id> ids;
    for (uint32_t period : {33u, 10u, 1000u}) {
        clap_id id = 0;
        ASSERT_TRUE(t->register_timer(host.clap(), period, &id));
        EXPECT_NE(id, 0u);
        EXPECT_NE(id, CLAP_INVALID_ID);
        EXPECT_EQ(host.timers().at(id), period);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 3u);
    const clap_id first = *ids.begin();
    EXPECT_TRUE(t->unregister_timer(host.clap(), first));
    // A second unregister of the same id and an id of 0 both fail without touching the two
    // remaining timers.
    EXPECT_FALSE(t->unregister_timer(host.clap(), first));
    EXPECT_FALSE(t->unregister_timer(host.clap(), 0));
    EXPECT_EQ(host.timers().size(), 2u);
    clap_id again = 0;
    ASSERT_TRUE(t->register_timer(host.clap(), 33, &again));
    EXPECT_EQ(ids.count(again), 0u) << "ids are not reused";
}

namespace {

// A plug-in that only has timers: it records ticks and drops timer 1001 from inside on_timer.
struct TimerPlugin {
    static inline Host* host = nullptr;
    static inline std::vector<clap_id> ticks;
    static void onTimer(const clap_plugin_t*, clap_id id) {
        ticks.push_back(id);
        auto* t = hostExt<clap_host_timer_support_t>(*host, CLAP_EXT_TIMER_SUPPORT);
        // Unregisters 1001 while fireTimers is still running, so that pass must not call that
        // timer.
        t->unregister_timer(host->clap(), 1001);
    }
    static const void* ext(const clap_plugin_t*, const char* id) {
        static const clap_plugin_timer_support_t table = {onTimer};
        return std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0 ? &table : nullptr;
    }
};

}  // namespace

TEST(Host, FireTimersCallsEachRegisteredTimer) {
    Host host;
    TimerPlugin::host = &host;
    clap_plugin_t plugin{};
    plugin.get_extension = TimerPlugin::ext;
    auto* t = hostExt<clap_host_timer_support_t>(host, CLAP_EXT_TIMER_SUPPORT);
    clap_id a, b;
    t->register_timer(host.clap(), 33, &a);
    t->register_timer(host.clap(), 33, &b);
    // The second id must be 1001 for TimerPlugin's unregister to hit it.
    ASSERT_EQ(b, 1001u);
    host.fireTimers(&plugin);
    // a ticks first and drops b, so only a is recorded and one timer remains.
    EXPECT_EQ(TimerPlugin::ticks, (std::vector<clap_id>{a}));
    EXPECT_EQ(host.timers().size(), 1u);

    clap_plugin_t noTimers{};
    noTimers.get_extension = [](const clap_plugin_t*, const char*) -> const void* { return nullptr; };
    host.fireTimers(&noTimers);  // must not crash
}

TEST(Host, ThreadCheckKnowsMainAndAudioThread) {
    Host host;
    auto* tc = hostExt<clap_host_thread_check_t>(host, CLAP_EXT_THREAD_CHECK);
    EXPECT_TRUE(tc->is_main_thread(host.clap()));
    EXPECT_FALSE(tc->is_audio_thread(host.clap()));
    bool main = true, audioBefore = true, audioInside = false, audioAfter = true;
    // A second thread is neither main nor audio until an AudioThreadScope on it is alive; the mark
    // lasts only as long as the scope and never reaches the main thread.
    std::thread([&] {
        main = tc->is_main_thread(host.clap());
        audioBefore = tc->is_audio_thread(host.clap());
        {
            Host::AudioThreadScope scope(host);
            audioInside = tc->is_audio_thread(host.clap());
        }
        audioAfter = tc->is_audio_thread(host.clap());
    }).join();
    EXPECT_FALSE(main);
    EXPECT_FALSE(audioBefore);
    EXPECT_TRUE(audioInside);
    EXPECT_FALSE(audioAfter);
    EXPECT_FALSE(tc->is_audio_thread(host.clap()));
}

TEST(Host, RecordsCallsAndFlagsThemOnTheWrongThread) {
    Host host;
    const clap_host_t* h = host.clap();
    auto* params = hostExt<clap_host_params_t>(host, CLAP_EXT_PARAMS);
    auto* log = hostExt<clap_host_log_t>(host, CLAP_EXT_LOG);
    params->rescan(h, CLAP_PARAM_RESCAN_VALUES);
    params->clear(h, 7, CLAP_PARAM_CLEAR_ALL);
    params->request_flush(h);
    log->log(h, CLAP_LOG_WARNING, "careful");
    h->request_restart(h);
    h->request_callback(h);
    h->request_callback(h);
    EXPECT_EQ(host.rescans(), (std::vector<clap_param_rescan_flags>{CLAP_PARAM_RESCAN_VALUES}));
    ASSERT_EQ(host.clears().size(), 1u);
    EXPECT_EQ(host.clears()[0].param, 7u);
    EXPECT_EQ(host.flushRequests, 1);
    ASSERT_EQ(host.logs().size(), 1u);
    EXPECT_EQ(host.logs()[0].message, "careful");
    EXPECT_EQ(host.restartRequests, 1);
    EXPECT_EQ(host.callbackRequests, 2);
    EXPECT_EQ(host.processRequests, 0);
    EXPECT_TRUE(host.threadViolations().empty());

    // Both calls inside the audio scope count as violations, one each.
    std::thread([&] {
        Host::AudioThreadScope scope(host);
        params->request_flush(h);  // the audio thread must not ask for a flush
        params->rescan(h, CLAP_PARAM_RESCAN_TEXT);
    }).join();
    EXPECT_EQ(host.threadViolations().size(), 2u);

    // clearRecords empties the lists and the violations, and also zeroes the public counters.
    host.clearRecords();
    EXPECT_TRUE(host.rescans().empty());
    EXPECT_TRUE(host.threadViolations().empty());
    EXPECT_EQ(host.flushRequests, 0);
}
