// The LV2 boundary of the processing core, called as a host calls it: ports read once per
// run and clamped, runs of any length in fixed chunks, nothing allocated while running.
#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "lv2/feed.h"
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
    Rig(uint32_t index, double rate, UridMap* urids = nullptr, uint32_t frames = LONGEST)
        : d(lv2_descriptor(index)), rate(rate) {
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
            in[c].assign(frames, 0.0f);
            out[c].assign(frames, 0.0f);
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
    double rate;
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
    // and the output stays finite. NaN ends at the top, which for the output level is the
    // loudest setting (+24 dB): every writer of the store follows the one clamping rule, and
    // this pins it so that a change to the rule is a deliberate one, not a slip.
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

// What the notify port holds after a run, checked as a careful host and editor would
// before reading a byte: the sequence inside the buffer, every event inside the
// sequence, every property inside its object; then each message's content, and that the
// editor's reader takes it. Adds up the frames sent and the bytes the sequence takes.
void checkNotify(Rig& rig, uint32_t& frames, uint32_t& used) {
    frames = 0;
    const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*>(rig.notify.data());
    ASSERT_EQ(seq->atom.type, rig.forge.Sequence);
    ASSERT_GE(seq->atom.size, sizeof(LV2_Atom_Sequence_Body));
    used = sizeof(LV2_Atom) + seq->atom.size;
    ASSERT_LE(used, rig.notify.size()) << "the sequence runs past the buffer";
    const auto* end = reinterpret_cast<const uint8_t*>(&seq->body) + seq->atom.size;
    const LV2_URID feed = rig.urid(OEQ_LV2_FEED_URI), in = rig.urid(OEQ_LV2_FEED_IN_URI),
                   out = rig.urid(OEQ_LV2_FEED_OUT_URI), rate = rig.urid(LV2_PARAMETERS__sampleRate);
    LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
        const auto* at = reinterpret_cast<const uint8_t*>(ev);
        ASSERT_LE(at + sizeof(LV2_Atom_Event), end) << "an event header past the sequence";
        ASSERT_LE(at + sizeof(LV2_Atom_Event) + ev->body.size, end) << "an event past the sequence";
        ASSERT_EQ(ev->body.type, rig.forge.Object);
        ASSERT_GE(ev->body.size, sizeof(LV2_Atom_Object_Body));
        const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
        ASSERT_EQ(obj->body.otype, feed);
        const auto* objEnd = reinterpret_cast<const uint8_t*>(&obj->body) + obj->atom.size;
        LV2_ATOM_OBJECT_FOREACH(obj, p) {
            ASSERT_LE(reinterpret_cast<const uint8_t*>(p) + sizeof(LV2_Atom_Property_Body), objEnd)
                << "a property header past its message";
            ASSERT_LE(static_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&p->value)) + p->value.size, objEnd)
                << "a property past its message";
        }
        const LV2_Atom *a = nullptr, *b = nullptr, *r = nullptr;
        ASSERT_EQ(lv2_atom_object_get(obj, in, &a, out, &b, rate, &r, 0), 3);
        ASSERT_EQ(r->type, rig.forge.Double);
        ASSERT_EQ(r->size, sizeof(double));
        EXPECT_EQ(reinterpret_cast<const LV2_Atom_Double*>(r)->body, rig.rate);
        uint32_t n[2] = {};
        for (int k = 0; k < 2; ++k) {
            const LV2_Atom* v = k == 0 ? a : b;
            ASSERT_EQ(v->type, rig.forge.Vector);
            ASSERT_GE(v->size, sizeof(LV2_Atom_Vector_Body));
            const auto* body = static_cast<const LV2_Atom_Vector_Body*>(LV2_ATOM_BODY_CONST(v));
            ASSERT_EQ(body->child_type, rig.forge.Float);
            ASSERT_EQ(body->child_size, sizeof(float));
            ASSERT_EQ((v->size - sizeof(LV2_Atom_Vector_Body)) % sizeof(float), 0u);
            n[k] = (v->size - sizeof(LV2_Atom_Vector_Body)) / sizeof(float);
        }
        ASSERT_EQ(n[0], n[1]);
        ASSERT_GT(n[0], 0u);
        // The editor's reader takes it as it is.
        oeqlv2::FeedView view;
        ASSERT_TRUE(oeqlv2::readFeedMessage(oeqlv2::mapFeedUrids(*rig.map), &ev->body,
                                            sizeof(LV2_Atom) + ev->body.size, view));
        EXPECT_EQ(view.frames, n[0]);
        EXPECT_EQ(view.in, reinterpret_cast<const float*>(reinterpret_cast<const LV2_Atom_Vector*>(a) + 1));
        EXPECT_EQ(view.out, reinterpret_cast<const float*>(reinterpret_cast<const LV2_Atom_Vector*>(b) + 1));
        EXPECT_EQ(view.sampleRate, rig.rate);
        frames += n[0];
    }
}

// The notify buffer at exactly its declared minimum and runs of every length from one
// frame to past what that buffer holds: every message is whole and well formed, all of a
// run's feed goes out while it fits, and once it does not the buffer is filled up to the
// last message that fits.
TEST(Lv2Dsp, FeedMessagesAreWholeForEveryRunLength) {
    constexpr uint32_t LONGEST_RUN = 20000;
    // Event time, object header, two keys with a vector header and one padded sample, a
    // key and a double: the smallest message there is.
    constexpr uint32_t SMALLEST_MESSAGE = 8 + 16 + 2 * (8 + 16 + 8) + 8 + 16;
    for (uint32_t index : {0u, 1u}) {
        SCOPED_TRACE(index == 0 ? "stereo" : "mono");
        UridMap urids;
        // Silence: past two seconds the core idles, which keeps the test quick, and the
        // feed goes on all the same.
        Rig rig(index, 48000, &urids, LONGEST_RUN);
        ASSERT_EQ(rig.notify.size(), oeqlv2::NOTIFY_MINIMUM_BYTES);
        rig.ask(true);
        bool filled = false;
        for (uint32_t n = 1; n <= LONGEST_RUN; ++n) {
            rig.runWithPorts(n);
            rig.ask(true, false);
            uint32_t frames = 0, used = 0;
            checkNotify(rig, frames, used);
            if (HasFatalFailure()) {
                ADD_FAILURE() << "run of " << n << " frames";
                return;
            }
            if (!filled && frames == n) continue;
            // Runs only grow, so from the first one that does not fit the ring keeps more
            // than a buffer takes.
            filled = true;
            const uint32_t capacity = static_cast<uint32_t>(rig.notify.size() - sizeof(LV2_Atom));
            ASSERT_LT(capacity - used, SMALLEST_MESSAGE) << "run of " << n << " frames, " << frames << " sent";
        }
        EXPECT_TRUE(filled) << "no run filled the buffer";
    }
}

// The plug-in's budget cannot run the forge out of room, so its undo is shown here: into
// every buffer size around a message's, a message goes in whole, by exactly the bytes
// reckoned for it, or not at all, leaving the sequence as it was.
TEST(Lv2Dsp, FeedMessageGoesInWholeOrNotAtAll) {
    UridMap urids;
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &urids.map_);
    const oeqlv2::FeedUrids u = oeqlv2::mapFeedUrids(urids.map_);
    const float x[5] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    for (uint32_t frames : {1u, 4u, 5u}) {
        const uint32_t whole = oeqlv2::feedEventBytes(frames);
        for (uint32_t capacity = 16; capacity <= 16 + whole + 8; ++capacity) {
            std::vector<uint8_t> buf(capacity);
            lv2_atom_forge_set_buffer(&forge, buf.data(), capacity);
            LV2_Atom_Forge_Frame seq;
            ASSERT_TRUE(lv2_atom_forge_sequence_head(&forge, &seq, 0));
            const bool in = oeqlv2::forgeFeedMessage(forge, u, x, x, frames, 48000.0);
            EXPECT_EQ(forge.stack, &seq) << "a frame left open";
            lv2_atom_forge_pop(&forge, &seq);
            EXPECT_EQ(in, capacity >= 16 + whole) << frames << " frames into " << capacity;
            const auto* s = reinterpret_cast<const LV2_Atom_Sequence*>(buf.data());
            EXPECT_EQ(s->atom.size, sizeof(LV2_Atom_Sequence_Body) + (in ? whole : 0)) << capacity;
            EXPECT_EQ(forge.offset, sizeof(LV2_Atom) + s->atom.size) << capacity;
        }
    }
    // The most frames that fit: one more would not.
    for (uint32_t room = 0; room < 400; ++room) {
        const uint32_t n = oeqlv2::feedFramesFitting(room);
        if (n > 0) {
            EXPECT_LE(oeqlv2::feedEventBytes(n), room);
        }
        EXPECT_GT(oeqlv2::feedEventBytes(n + 1), room);
    }
}

// The editor's reader against messages a confused or hostile sender could make: only
// the well-formed ones are taken. Each goes to the reader in a buffer of exactly the size
// it claims, so that a sanitizer build sees any read past it.
TEST(Lv2Dsp, FeedReaderRefusesMalformedMessages) {
    UridMap urids;
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &urids.map_);
    auto id = [&](const char* uri) { return urids.map_.map(urids.map_.handle, uri); };
    const oeqlv2::FeedUrids u = oeqlv2::mapFeedUrids(urids.map_);
    // Forged by hand: the rate first and the output vector last, so that a row can cut
    // into the last vector.
    struct Shape {
        uint32_t nIn = 6, nOut = 6, childSize = sizeof(float);
        LV2_URID childType = 0, rateType = 0, otype = 0;
        double rate = 44100.0;
        bool withRate = true;
    };
    struct Message {
        std::vector<uint8_t> bytes;
        LV2_Atom_Object* obj() { return reinterpret_cast<LV2_Atom_Object*>(bytes.data()); }
        LV2_Atom* in = nullptr;
        LV2_Atom* out = nullptr;
    };
    auto make = [&](const Shape& s) {
        Message m;
        m.bytes.assign(512, 0);
        // Enough bytes for six children of eight.
        const float samples[12] = {0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f};
        lv2_atom_forge_set_buffer(&forge, m.bytes.data(), m.bytes.size());
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_object(&forge, &frame, 0, s.otype ? s.otype : u.feed);
        if (s.withRate) {
            lv2_atom_forge_key(&forge, u.rate);
            if (s.rateType == forge.Float)
                lv2_atom_forge_float(&forge, static_cast<float>(s.rate));
            else
                lv2_atom_forge_double(&forge, s.rate);
        }
        const LV2_URID type = s.childType ? s.childType : forge.Float;
        lv2_atom_forge_key(&forge, u.in);
        const auto in = lv2_atom_forge_vector(&forge, s.childSize, type, s.nIn, samples);
        lv2_atom_forge_key(&forge, u.out);
        const auto out = lv2_atom_forge_vector(&forge, s.childSize, type, s.nOut, samples);
        lv2_atom_forge_pop(&forge, &frame);
        m.in = reinterpret_cast<LV2_Atom*>(in);
        m.out = reinterpret_cast<LV2_Atom*>(out);
        m.bytes.resize(lv2_atom_total_size(&m.obj()->atom));
        return m;
    };
    auto read = [&](const std::vector<uint8_t>& bytes, uint32_t size) {
        std::vector<uint8_t> exact(bytes.begin(), bytes.begin() + std::min<size_t>(size, bytes.size()));
        oeqlv2::FeedView view;
        return oeqlv2::readFeedMessage(u, exact.data(), size, view);
    };

    struct Row {
        const char* what;
        Shape shape;
        std::function<void(Message&)> edit;  // on the forged bytes, when the shape cannot say it
        bool good;
    };
    const Shape plain;
    auto with = [&](auto change) {
        Shape s;
        change(s);
        return s;
    };
    const Row rows[] = {
        {"well formed", plain, nullptr, true},
        {"an atom:Blank, as older hosts' forges make", plain, [&](Message& m) { m.obj()->atom.type = id(LV2_ATOM__Blank); }, true},
        {"shorter than an object header", plain, [](Message& m) { m.bytes.resize(12); }, false},
        {"not an object", plain, [&](Message& m) { m.obj()->atom.type = forge.Tuple; }, false},
        {"an object of another type", with([&](Shape& s) { s.otype = id(OEQ_LV2_ANALYSER_URI); }), nullptr, false},
        {"the object claiming more than the event holds", plain, [](Message& m) { m.bytes.resize(m.bytes.size() - 8); },
         false},
        {"a vector of ints", with([&](Shape& s) { s.childType = forge.Int; }), nullptr, false},
        {"a vector of 8-byte children", with([](Shape& s) { s.childSize = 8; }), nullptr, false},
        {"a vector too short for its own body header", plain, [](Message& m) { m.out->size = 4; }, false},
        {"a vector that is no whole number of floats", plain, [](Message& m) { m.out->size -= 2; }, false},
        // The shape an overfull forge leaves: the header of the last vector without its samples.
        {"the last vector's samples cut off", plain,
         [](Message& m) {
             m.obj()->atom.size -= 6 * sizeof(float);
             m.bytes.resize(m.bytes.size() - 6 * sizeof(float));
         },
         false},
        {"the last vector claiming more than the event holds", plain, [](Message& m) { m.out->size += 64; }, false},
        {"a property size past the event end", plain, [](Message& m) { m.in->size = 0xFFFFFF00u; }, false},
        {"vectors of different lengths", with([](Shape& s) { s.nOut = 5; }), nullptr, false},
        {"no rate", with([](Shape& s) { s.withRate = false; }), nullptr, false},
        {"the rate as a float", with([&](Shape& s) { s.rateType = forge.Float; }), nullptr, false},
        {"a rate of zero", with([](Shape& s) { s.rate = 0.0; }), nullptr, false},
        {"a rate that is not a number", with([](Shape& s) { s.rate = std::nan(""); }), nullptr, false},
    };
    for (const Row& r : rows) {
        Message m = make(r.shape);
        if (r.edit) r.edit(m);
        EXPECT_EQ(read(m.bytes, static_cast<uint32_t>(m.bytes.size())), r.good) << r.what;
    }
    // Every prefix of a good message is refused.
    const Message m = make(plain);
    for (uint32_t size = 0; size < m.bytes.size(); ++size) EXPECT_FALSE(read(m.bytes, size)) << size;
    oeqlv2::FeedView view;
    ASSERT_TRUE(oeqlv2::readFeedMessage(u, m.bytes.data(), static_cast<uint32_t>(m.bytes.size()), view));
    EXPECT_EQ(view.frames, 6u);
    EXPECT_EQ(view.sampleRate, 44100.0);
    EXPECT_EQ(view.out[5], -0.6f);
}

}  // namespace
