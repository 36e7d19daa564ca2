// The LV2 boundary of the processing core, called as a host calls it: ports read once per
// run and clamped, runs of any length in fixed chunks, nothing allocated while running.
#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "lv2/ports.h"
#include "tests/support/count_allocations.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

using oeqtest::allocations;
using oeqtest::counting;

namespace {

constexpr uint32_t LONGEST = 10000;  // past the boundary's chunk

// The host's URID map: a URI's number is its place in the list, from 1.
struct UridMap {
    static LV2_URID map(LV2_URID_Map_Handle h, const char* uri) {
        auto& uris = *static_cast<std::vector<std::string>*>(h);
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        uris.push_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
    std::vector<std::string> uris;
    LV2_URID_Map map_{&uris, map};
    LV2_Feature feature{LV2_URID__map, &map_};
    const LV2_Feature* list[2] = {&feature, nullptr};
};

// One instance with every port wired to storage of its own; with a URID map, also the
// analyser's message ports.
struct Rig {
    Rig(uint32_t index, double rate, UridMap* urids = nullptr) : d(lv2_descriptor(index)) {
        channels = index == 0 ? 2 : 1;
        h = d->instantiate(d, rate, "", urids ? urids->list : nullptr);
        if (urids) {
            map = &urids->map_;
            lv2_atom_forge_init(&forge, map);
            requests.assign(4096, 0);
            notify.assign(oeqlv2::NOTIFY_MINIMUM_BYTES, 0);
            d->connect_port(h, oeqlv2::PORT_CONTROL, requests.data());
            d->connect_port(h, oeqlv2::PORT_NOTIFY, notify.data());
            ask(false);
        }
        for (int id = 0; id < oeq::PARAM_COUNT; ++id) {
            control[id] = static_cast<float>(oeq::PD[id].def);
            d->connect_port(h, id, &control[id]);
        }
        d->connect_port(h, oeqlv2::PORT_LATENCY, &latency);
        d->connect_port(h, oeqlv2::PORT_CPU, &cpu);
        d->connect_port(h, oeqlv2::PORT_IDLE, &idle);
        for (uint32_t c = 0; c < channels; ++c) {
            in[c].assign(LONGEST, 0.0f);
            out[c].assign(LONGEST, 0.0f);
            d->connect_port(h, oeqlv2::audioIn(c), in[c].data());
            d->connect_port(h, oeqlv2::audioOut(c, channels), out[c].data());
        }
        d->activate(h);
    }
    ~Rig() {
        d->deactivate(h);
        d->cleanup(h);
    }
    // The next run's requests: the analyser on or off, or none at all.
    void ask(bool on, bool send = true) {
        lv2_atom_forge_set_buffer(&forge, requests.data(), requests.size());
        LV2_Atom_Forge_Frame seq, obj;
        lv2_atom_forge_sequence_head(&forge, &seq, 0);
        if (send) {
            lv2_atom_forge_frame_time(&forge, 0);
            lv2_atom_forge_object(&forge, &obj, 0, urid(OEQ_LV2_ANALYSER_URI));
            lv2_atom_forge_key(&forge, urid(OEQ_LV2_ANALYSER_ON_URI));
            lv2_atom_forge_bool(&forge, on);
            lv2_atom_forge_pop(&forge, &obj);
        }
        lv2_atom_forge_pop(&forge, &seq);
    }
    // A run as a host makes it: the notify port's capacity announced first.
    void runWithPorts(uint32_t n) {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(notify.data());
        seq->atom.size = static_cast<uint32_t>(notify.size() - sizeof(LV2_Atom));
        seq->atom.type = 0;
        d->run(h, n);
    }
    // The feed the last run sent: the samples of every message, per direction.
    void feed(std::vector<float>& in, std::vector<float>& out) {
        const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*>(notify.data());
        const LV2_URID in_ = urid(OEQ_LV2_FEED_IN_URI);
        const LV2_URID out_ = urid(OEQ_LV2_FEED_OUT_URI);
        LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
            const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
            const LV2_Atom *a = nullptr, *b = nullptr;
            lv2_atom_object_get(obj, in_, &a, out_, &b, 0);
            ASSERT_TRUE(a && b);
            for (auto [atom, to] : {std::pair{a, &in}, std::pair{b, &out}}) {
                const auto* v = reinterpret_cast<const LV2_Atom_Vector*>(atom);
                ASSERT_EQ(v->body.child_type, forge.Float);
                const auto* x = reinterpret_cast<const float*>(v + 1);
                to->insert(to->end(), x, x + (v->atom.size - sizeof(LV2_Atom_Vector_Body)) / sizeof(float));
            }
        }
    }
    const LV2_Descriptor* d;
    LV2_Handle h;
    uint32_t channels;
    float control[oeq::PARAM_COUNT];
    float latency = -1, cpu = -1, idle = -1;
    std::vector<float> in[2], out[2];
    LV2_URID urid(const char* uri) { return map ? map->map(map->handle, uri) : 0; }
    LV2_Atom_Forge forge;
    LV2_URID_Map* map = nullptr;
    std::vector<uint8_t> requests, notify;
};

TEST(Lv2Dsp, RunAllocatesNothing) {
    for (uint32_t index : {0u, 1u}) {
        UridMap urids;
        Rig rig(index, 48000, &urids);
        // The analyser's feed on: the editor's messages go out on every run.
        rig.ask(true);
        rig.runWithPorts(64);
        rig.ask(false, false);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
        for (uint32_t c = 0; c < rig.channels; ++c)
            for (float& x : rig.in[c]) x = noise(rng);
        rig.d->run(rig.h, 256);
        allocations = 0;
        counting = true;
        for (int k = 0; k < 2000; ++k) {
            // Every band moving, the switches flipping, and runs of every length up to
            // past the chunk the boundary cuts them into.
            rig.control[k % oeq::PARAM_COUNT] = static_cast<float>(oeq::PD[k % oeq::PARAM_COUNT].min + (k % 7) * 0.9);
            rig.runWithPorts(k % 50 == 0 ? LONGEST : static_cast<uint32_t>(rng() % 700));
        }
        counting = false;
        EXPECT_EQ(allocations.load(), 0) << "plug-in " << index;
    }
}

TEST(Lv2Dsp, PortsAsAHostUsesThem) {
    // Latency and the status outputs, at the rates where the oversampler is in and out.
    struct Row {
        double rate;
        float latency;
    };
    for (const Row& r : {Row{44100, 63}, Row{48000, 63}, Row{96000, 0}}) {
        Rig rig(0, r.rate);
        rig.d->run(rig.h, 0);
        EXPECT_EQ(rig.latency, r.latency) << r.rate;
        EXPECT_EQ(rig.idle, 0.0f);
    }
    // Control values are clamped as host events are: out of range and NaN end at an edge,
    // and the output stays finite.
    Rig rig(1, 48000);
    rig.control[5] = 1e30f;
    rig.control[15] = std::numeric_limits<float>::quiet_NaN();
    rig.in[0][10] = 0.5f;
    rig.d->run(rig.h, 512);
    float peak = 0;
    for (int i = 0; i < 512; ++i) {
        ASSERT_TRUE(std::isfinite(rig.out[0][i]));
        peak = std::fmax(peak, std::fabs(rig.out[0][i]));
    }
    EXPECT_GT(peak, 0.5f * 10.0f) << "Mid 2 at its top and +24 dB out";
    // Two seconds of silence idle the instance, as in the CLAP edition.
    rig.in[0][10] = 0.0f;
    for (int k = 0; k < 20; ++k) rig.d->run(rig.h, 4800);
    EXPECT_EQ(rig.idle, 1.0f);
    // An audio port the host left unconnected gives silence, not a crash.
    rig.d->connect_port(rig.h, oeqlv2::audioIn(0), nullptr);
    rig.out[0][0] = 1.0f;
    rig.d->run(rig.h, 64);
    EXPECT_EQ(rig.out[0][0], 0.0f);
}

// The analyser's feed: nothing until the editor asks, then every run's input and output
// (the pair's mean), sample for sample, until it says stop.
TEST(Lv2Dsp, AnalyserFeedWhileAskedFor) {
    UridMap urids;
    Rig rig(0, 48000, &urids);
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < LONGEST; ++i) rig.in[c][i] = 0.1f * std::sin(0.01f * i + c);
    std::vector<float> in, out;
    rig.ask(false, false);
    rig.runWithPorts(256);
    rig.feed(in, out);
    EXPECT_TRUE(in.empty());
    rig.ask(true);
    rig.runWithPorts(300);
    rig.feed(in, out);
    ASSERT_EQ(in.size(), 300u);
    ASSERT_EQ(out.size(), 300u);
    for (uint32_t i = 0; i < 300; ++i) {
        EXPECT_EQ(in[i], 0.5f * (rig.in[0][i] + rig.in[1][i])) << i;
        EXPECT_EQ(out[i], 0.5f * (rig.out[0][i] + rig.out[1][i])) << i;
    }
    // A run longer than one message is split, and still arrives whole.
    in.clear(), out.clear();
    rig.ask(true, false);
    rig.runWithPorts(LONGEST);
    rig.feed(in, out);
    EXPECT_EQ(in.size(), size_t(LONGEST));
    rig.ask(false);
    rig.runWithPorts(128);
    in.clear(), out.clear();
    rig.ask(false, false);
    rig.runWithPorts(128);
    rig.feed(in, out);
    EXPECT_TRUE(in.empty());
}

}  // namespace
