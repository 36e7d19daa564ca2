// The phase mode at the LV2 boundary, called as a host calls it: the editor's request and the
// plug-in's notice, the engine made and freed by the host's worker while the host runs the
// plug-in, the latency port, the mode through the state extension, the freewheeling port, and
// nothing allocated, freed, locked or called on the audio thread while kernels and modes change.
#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/phase.h"
#include "lv2/phase.h"
#include "lv2/ports.h"
#include "tests/lv2/state_store.h"
#include "tests/lv2/urid_map.h"
#include "tests/support/realtime_counters.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace {

using oeq::Phase;

using oeqtest::UridMap;

// A single-producer single-consumer queue of small messages in fixed storage: the audio
// thread's side of the host's worker allocates nothing.
struct Queue {
    struct Message {
        uint32_t size = 0;
        uint8_t data[32] = {};
    };
    static constexpr uint32_t CAPACITY = 16;
    Message slots[CAPACITY];
    std::atomic<uint32_t> head{0}, tail{0};
    bool push(uint32_t size, const void* data) {
        const uint32_t t = tail.load(std::memory_order_relaxed);
        if (size > sizeof(Message::data) || t - head.load(std::memory_order_acquire) == CAPACITY) return false;
        slots[t % CAPACITY].size = size;
        std::memcpy(slots[t % CAPACITY].data, data, size);
        tail.store(t + 1, std::memory_order_release);
        return true;
    }
    bool pop(Message& m) {
        const uint32_t h = head.load(std::memory_order_relaxed);
        if (h == tail.load(std::memory_order_acquire)) return false;
        m = slots[h % CAPACITY];
        head.store(h + 1, std::memory_order_release);
        return true;
    }
};

// The host's worker, as jalv and Ardour run it: schedule_work queues a message, a thread of
// the host's calls the plug-in's work(), and its answers reach work_response on the audio
// thread after the run.
struct HostWorker {
    static LV2_Worker_Status schedule(LV2_Worker_Schedule_Handle h, uint32_t size, const void* data) {
        return static_cast<HostWorker*>(h)->requests.push(size, data) ? LV2_WORKER_SUCCESS : LV2_WORKER_ERR_NO_SPACE;
    }
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle h, uint32_t size, const void* data) {
        return static_cast<HostWorker*>(h)->responses.push(size, data) ? LV2_WORKER_SUCCESS : LV2_WORKER_ERR_NO_SPACE;
    }
    void start(const LV2_Descriptor* d, LV2_Handle h) {
        iface = static_cast<const LV2_Worker_Interface*>(d->extension_data(LV2_WORKER__interface));
        ASSERT_NE(iface, nullptr);
        handle = h;
        thread = std::thread([this] {
            Queue::Message m;
            while (!stop.load()) {
                if (requests.pop(m))
                    iface->work(handle, respond, this, m.size, m.data);
                else
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    // Audio thread, after a run.
    void deliver() {
        Queue::Message m;
        while (responses.pop(m)) iface->work_response(handle, m.size, m.data);
    }
    ~HostWorker() {
        stop.store(true);
        if (thread.joinable()) thread.join();
    }
    Queue requests, responses;
    LV2_Worker_Schedule schedule_{this, schedule};
    LV2_Feature feature{LV2_WORKER__schedule, &schedule_};
    const LV2_Worker_Interface* iface = nullptr;
    LV2_Handle handle = nullptr;
    std::atomic<bool> stop{false};
    std::thread thread;
};

using oeqtest::StateStore;

// One instance of plug-in `index` at 48 kHz, every port wired, with the host's URID map and,
// unless `withWorker` is false, its worker; activated.
struct Rig {
    explicit Rig(uint32_t index, bool withWorker = true, uint32_t frames = 4096)
        : d(lv2_descriptor(index)), edition(*oeqlv2::editionOfUri(d->URI)), ports{edition} {
        const LV2_Feature* features[] = {&urids.feature, withWorker ? &worker.feature : nullptr, nullptr};
        h = d->instantiate(d, RATE, "", features);
        u = oeqlv2::mapPhaseUrids(urids.map_);
        lv2_atom_forge_init(&forge, &urids.map_);
        requests.assign(1024, 0);
        notify.assign(oeqlv2::NOTIFY_MINIMUM_BYTES, 0);
        d->connect_port(h, ports.control(), requests.data());
        d->connect_port(h, ports.notify(), notify.data());
        for (int id = 0; id < edition.paramCount; ++id) {
            control[id] = static_cast<float>(edition.params[id].def);
            d->connect_port(h, id, &control[id]);
        }
        d->connect_port(h, ports.latency(), &latency);
        d->connect_port(h, ports.freeWheeling(), &freeWheeling);
        for (uint32_t c = 0; c < uint32_t(edition.channels); ++c) {
            in[c].assign(frames, 0.0f);
            out[c].assign(frames, 0.0f);
            d->connect_port(h, ports.audioIn(c), in[c].data());
            d->connect_port(h, ports.audioOut(c), out[c].data());
        }
        send(nullptr);
        if (withWorker) worker.start(d, h);
        d->activate(h);
    }
    ~Rig() {
        // What the worker still has, as a host finishes it before it lets the plug-in go: an
        // engine in a message is freed, not lost.
        worker.stop.store(true);
        if (worker.thread.joinable()) worker.thread.join();
        Queue::Message m;
        if (worker.iface)
            while (worker.requests.pop(m) || worker.responses.head.load() != worker.responses.tail.load()) {
                if (m.size) worker.iface->work(h, HostWorker::respond, &worker, m.size, m.data);
                m.size = 0;
                worker.deliver();
                d->run(h, 0);
            }
        d->deactivate(h);
        d->cleanup(h);
    }
    // The next run's requests: a phase request (`request`), or none.
    void send(const oeqlv2::PhaseRequest* request) {
        lv2_atom_forge_set_buffer(&forge, requests.data(), requests.size());
        LV2_Atom_Forge_Frame seq;
        lv2_atom_forge_sequence_head(&forge, &seq, 0);
        if (request) {
            lv2_atom_forge_frame_time(&forge, 0);
            EXPECT_TRUE(oeqlv2::forgePhaseRequest(forge, u, *request));
        }
        lv2_atom_forge_pop(&forge, &seq);
    }
    void ask(bool set, Phase phase = Phase::Analog) {
        const oeqlv2::PhaseRequest r{set, phase};
        send(&r);
    }
    // A run as a host makes it, and the worker's answers after it.
    void run(uint32_t n) {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(notify.data());
        seq->atom.size = static_cast<uint32_t>(notify.size() - sizeof(LV2_Atom));
        d->run(h, n);
        if (worker.iface) worker.deliver();
        send(nullptr);
    }
    // Runs (of 256 frames) until the latency port says `samples`, at most two seconds' worth.
    bool runUntilLatency(float samples) {
        for (int k = 0; k < 400; ++k) {
            run(256);
            if (latency == samples) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The notices the last run sent.
    std::vector<oeqlv2::PhaseNotice> notices() const {
        std::vector<oeqlv2::PhaseNotice> seen;
        const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*>(notify.data());
        LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
            oeqlv2::PhaseNotice n;
            if (oeqlv2::readPhaseNotice(u, &ev->body, sizeof(LV2_Atom) + ev->body.size, n)) seen.push_back(n);
        }
        return seen;
    }
    const LV2_State_Interface* state() const {
        return static_cast<const LV2_State_Interface*>(d->extension_data(LV2_STATE__interface));
    }

    static constexpr double RATE = 48000;
    UridMap urids;
    HostWorker worker;
    const LV2_Descriptor* d;
    const oeq::Edition& edition;
    const oeqlv2::PortMap ports;
    LV2_Handle h;
    oeqlv2::PhaseUrids u;
    LV2_Atom_Forge forge;
    std::vector<uint8_t> requests, notify;
    float control[oeq::MAX_PARAMS];
    float latency = -1, freeWheeling = 0;
    std::vector<float> in[2], out[2];
};

const float LINEAR = static_cast<float>(oeq::latencyOf(Phase::Linear, Rig::RATE));

// The editor's request reaches the plug-in while the host runs it; the worker makes the engine
// and the latency port follows; the plug-in tells the editor the mode after every request.
// Without a worker the mode waits for the next activation.
TEST(Lv2Phase, TheEditorChangesTheModeWhileTheHostRuns) {
    for (uint32_t index = 0; index < oeq::EDITION_COUNT; ++index) {
        Rig rig(index);
        SCOPED_TRACE(rig.edition.key);
        rig.run(64);
        EXPECT_EQ(rig.latency, 63.0f);
        rig.ask(false);
        rig.run(64);
        ASSERT_EQ(rig.notices().size(), 1u);
        EXPECT_EQ(rig.notices()[0].phase, Phase::Analog);
        EXPECT_NEAR(rig.notices()[0].latency, 0.21, 1e-4);

        rig.ask(true, Phase::Linear);
        rig.run(64);
        ASSERT_EQ(rig.notices().size(), 1u);
        EXPECT_EQ(rig.notices()[0].phase, Phase::Linear);
        EXPECT_EQ(rig.notices()[0].playing, Phase::Analog);  // the engine is yet to be made
        ASSERT_TRUE(rig.runUntilLatency(LINEAR));
        // The run that plays it tells so.
        ASSERT_EQ(rig.notices().size(), 1u);
        EXPECT_EQ(rig.notices()[0].playing, Phase::Linear);
        rig.ask(true, Phase::Analog);
        ASSERT_TRUE(rig.runUntilLatency(63.0f));
    }
    Rig rig(2, false);
    rig.ask(true, Phase::Linear);
    for (int k = 0; k < 20; ++k) rig.run(256);
    EXPECT_EQ(rig.latency, 63.0f);
    EXPECT_EQ(rig.notices().size(), 0u);
    rig.d->deactivate(rig.h);
    rig.d->activate(rig.h);
    rig.run(64);
    EXPECT_EQ(rig.latency, LINEAR);
    EXPECT_EQ(rig.notices().size(), 1u) << "the path that plays changed";
}

// A change while the music plays fades the old path out and the new one in: no step between
// output samples is above the tone's own, however the mode goes.
TEST(Lv2Phase, AChangeWhileRunningHasNoClick) {
    Rig rig(0, true, 256);
    double own = 0, worst = 0;
    float last = 0;
    uint64_t frame = 0;
    const auto block = [&] {
        for (uint32_t i = 0; i < 256; ++i, ++frame) rig.in[0][i] = rig.in[1][i] = 0.5f * float(std::sin(0.05 * frame));
        rig.run(256);
        for (uint32_t i = 0; i < 256; ++i) {
            worst = std::fmax(worst, std::fabs(rig.out[0][i] - last));
            last = rig.out[0][i];
        }
    };
    for (int k = 0; k < 50; ++k) block();
    own = worst;
    for (Phase p : {Phase::Linear, Phase::Analog, Phase::Linear}) {
        rig.ask(true, p);
        const float latency = p == Phase::Linear ? LINEAR : 63.0f;
        for (int k = 0; k < 400 && rig.latency != latency; ++k) {
            block();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(rig.latency, latency);
        for (int k = 0; k < 100; ++k) block();  // the new path heard in full
    }
    // The tone's own step, and the fades' slope over 10 ms on top at most.
    EXPECT_LT(worst, own + 0.5 / 480 + 1e-6);
    EXPECT_GT(own, 0.02);
}

// The state holds the mode as portable text; a state without it (a preset holds the controls
// only) leaves the mode as it is; a restore before activation plays the mode from the first
// run, one while running changes it as the editor does.
TEST(Lv2Phase, TheModeTravelsThroughTheState) {
    Rig a(2);
    StateStore saved;
    ASSERT_NE(a.state(), nullptr);
    a.ask(true, Phase::Linear);
    a.run(64);
    ASSERT_EQ(a.state()->save(a.h, StateStore::store, &saved, 0, nullptr), LV2_STATE_SUCCESS);
    ASSERT_EQ(saved.values.size(), 1u);
    const StateStore::Value& v = saved.values.begin()->second;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.bytes.data())), "linear");
    EXPECT_EQ(v.type, a.urids.map_.map(a.urids.map_.handle, LV2_ATOM__String));

    // Before activation, as a host loads a session.
    UridMap urids;
    const LV2_Feature* features[] = {&urids.feature, nullptr};
    const LV2_Descriptor* d = lv2_descriptor(2);
    LV2_Handle h = d->instantiate(d, Rig::RATE, "", features);
    float latency = -1;
    d->connect_port(h, oeqlv2::PortMap{*oeqlv2::editionOfUri(d->URI)}.latency(), &latency);
    StateStore theirs;
    for (const auto& [key, value] : saved.values)
        theirs.values[urids.map_.map(urids.map_.handle, a.urids.uris[key - 1].c_str())] = value;
    ASSERT_EQ(a.state()->restore(h, StateStore::retrieve, &theirs, 0, nullptr), LV2_STATE_SUCCESS);
    d->activate(h);
    d->run(h, 0);
    EXPECT_EQ(latency, LINEAR);
    d->deactivate(h);
    d->cleanup(h);

    // While running: a preset leaves it, an analog state takes it back.
    Rig b(2);
    ASSERT_TRUE(a.runUntilLatency(LINEAR));
    StateStore preset;
    ASSERT_EQ(a.state()->restore(a.h, StateStore::retrieve, &preset, 0, nullptr), LV2_STATE_SUCCESS);
    a.run(256);
    EXPECT_EQ(a.latency, LINEAR);
    // So does a value that is not a whole word of ours: no terminator, a NUL before its end,
    // another type.
    const uint32_t key = a.urids.map_.map(a.urids.map_.handle, OEQ_LV2_PHASE_STATE_URI);
    const uint32_t text = a.urids.map_.map(a.urids.map_.handle, LV2_ATOM__String);
    const uint32_t other = a.urids.map_.map(a.urids.map_.handle, LV2_ATOM__Int);
    const struct {
        std::string bytes;
        uint32_t type;
    } bad[] = {{std::string("analog"), text}, {std::string("analog\0x\0", 9), text}, {std::string("analog\0", 7), other}};
    for (const auto& r : bad) {
        StateStore odd;
        odd.values[key] = {std::vector<uint8_t>(r.bytes.begin(), r.bytes.end()), r.type, LV2_STATE_IS_POD};
        ASSERT_EQ(a.state()->restore(a.h, StateStore::retrieve, &odd, 0, nullptr), LV2_STATE_SUCCESS);
        a.run(256);
        EXPECT_EQ(a.latency, LINEAR) << testing::PrintToString(r.bytes);
    }
    StateStore analog;
    ASSERT_EQ(b.state()->save(b.h, StateStore::store, &analog, 0, nullptr), LV2_STATE_SUCCESS);
    ASSERT_EQ(a.state()->restore(a.h, StateStore::retrieve, &analog, 0, nullptr), LV2_STATE_SUCCESS);
    a.run(64);
    EXPECT_EQ(a.notices().size(), 1u);
    ASSERT_TRUE(a.runUntilLatency(63.0f));
}

// Freewheeling, every kernel is designed before the audio it applies to: an automated render
// comes out the same bit for bit, however fast the host runs.
TEST(Lv2Phase, AFreewheelingRenderIsTheSameEveryTime) {
    const auto render = [](int pace) {
        Rig rig(2, true, 512);
        rig.freeWheeling = 1;
        rig.ask(true, Phase::Linear);
        EXPECT_TRUE(rig.runUntilLatency(LINEAR));
        std::vector<float> y;
        for (int b = 0; b < 200; ++b) {
            for (uint32_t i = 0; i < 512; ++i) {
                rig.in[0][i] = 0.3f * float(std::sin(0.01 * (b * 512 + i)));
                rig.in[1][i] = 0.3f * float(std::sin(0.013 * (b * 512 + i)));
            }
            rig.control[oeq::P_LOW_GAIN] = float(std::sin(0.1 * b) * 5);
            rig.control[oeq::P_HIGH_GAIN + oeq::SET_STRIDE] = float(std::cos(0.07 * b) * 5);
            rig.run(512);
            y.insert(y.end(), rig.out[0].begin(), rig.out[0].end());
            y.insert(y.end(), rig.out[1].begin(), rig.out[1].end());
            if (pace) std::this_thread::sleep_for(std::chrono::microseconds(pace));
        }
        return y;
    };
    EXPECT_EQ(render(0), render(300));
}

// The audio thread, with the host's worker making and freeing engines beside it: every control
// moving, so that kernels change in every run, and the mode going back and forth.
TEST(Lv2Phase, NothingOnTheAudioThreadWhileKernelsAndModesChange) {
    for (uint32_t index : {0u, 2u}) {
        Rig rig(index, true, 700);
        SCOPED_TRACE(rig.edition.key);
        for (uint32_t c = 0; c < uint32_t(rig.edition.channels); ++c)
            for (uint32_t i = 0; i < 700; ++i) rig.in[c][i] = 0.2f * float(std::sin(0.02 * i + c));
        rig.ask(true, Phase::Linear);
        ASSERT_TRUE(rig.runUntilLatency(LINEAR));
        int changes = 0;
        const oeqtest::RealtimeCounts before = oeqtest::realtimeCounts();
        std::thread audio([&] {
            oeqtest::trapSyscalls();
            float was = rig.latency;
            for (int k = 0; k < 3000; ++k) {
                {
                    oeqtest::Counting counting;
                    if (k % 600 == 300) rig.ask(true, k % 1200 == 300 ? Phase::Analog : Phase::Linear);
                    const int id = k % rig.edition.paramCount;
                    rig.control[id] = static_cast<float>(rig.edition.params[id].min + (k % 7) * 0.9);
                    rig.run(1 + k % 700);
                    changes += rig.latency != was;
                    was = rig.latency;
                }
                // The host's audio thread waits for the next period (not counted); the worker
                // has its time.
                if (k % 10 == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        audio.join();
        EXPECT_EQ(oeqtest::realtimeCounts(), before);
        EXPECT_GE(changes, 4);
    }
}

// The messages: what one side forges, the other reads; what is malformed is refused.
TEST(Lv2Phase, MessagesRoundTripAndRefuseMalformedOnes) {
    UridMap urids;
    const oeqlv2::PhaseUrids u = oeqlv2::mapPhaseUrids(urids.map_);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &urids.map_);
    uint8_t buf[256];
    for (oeqlv2::PhaseRequest r : {oeqlv2::PhaseRequest{false, Phase::Analog}, oeqlv2::PhaseRequest{true, Phase::Linear},
                                   oeqlv2::PhaseRequest{true, Phase::Analog}}) {
        lv2_atom_forge_set_buffer(&forge, buf, sizeof buf);
        ASSERT_TRUE(oeqlv2::forgePhaseRequest(forge, u, r));
        oeqlv2::PhaseRequest back{!r.set, Phase::Linear};
        const auto* atom = reinterpret_cast<const LV2_Atom*>(buf);
        ASSERT_TRUE(oeqlv2::readPhaseRequest(u, buf, sizeof(LV2_Atom) + atom->size, back));
        EXPECT_EQ(back.set, r.set);
        if (r.set) {
            EXPECT_EQ(back.phase, r.phase);
        }
        // Cut short by the host's size, it is no request.
        EXPECT_FALSE(oeqlv2::readPhaseRequest(u, buf, sizeof(LV2_Atom) + atom->size - 1, back) && r.set);
    }
    // A notice inside a sequence, then read; a notice with a latency that is no figure is refused.
    for (double latency : {0.21, std::nan(""), -1.0}) {
        lv2_atom_forge_set_buffer(&forge, buf, sizeof buf);
        LV2_Atom_Forge_Frame seq;
        ASSERT_TRUE(lv2_atom_forge_sequence_head(&forge, &seq, 0));
        ASSERT_TRUE(oeqlv2::forgePhaseNotice(forge, u, {Phase::Linear, Phase::Analog, latency}));
        lv2_atom_forge_pop(&forge, &seq);
        const auto* s = reinterpret_cast<const LV2_Atom_Sequence*>(buf);
        int read = 0;
        LV2_ATOM_SEQUENCE_FOREACH(s, ev) {
            oeqlv2::PhaseNotice n;
            if (oeqlv2::readPhaseNotice(u, &ev->body, sizeof(LV2_Atom) + ev->body.size, n)) {
                ++read;
                EXPECT_EQ(n.phase, Phase::Linear);
                EXPECT_EQ(n.playing, Phase::Analog);
                EXPECT_EQ(n.latency, latency);
            }
        }
        EXPECT_EQ(read, latency == 0.21 ? 1 : 0) << latency;
    }
    // No room: nothing of it stays in the sequence.
    lv2_atom_forge_set_buffer(&forge, buf, 40);
    LV2_Atom_Forge_Frame seq;
    ASSERT_TRUE(lv2_atom_forge_sequence_head(&forge, &seq, 0));
    EXPECT_FALSE(oeqlv2::forgePhaseNotice(forge, u, {Phase::Linear, Phase::Analog, 0.21}));
    lv2_atom_forge_pop(&forge, &seq);
    EXPECT_EQ(reinterpret_cast<const LV2_Atom*>(buf)->size, sizeof(LV2_Atom_Sequence_Body));
}

}  // namespace
