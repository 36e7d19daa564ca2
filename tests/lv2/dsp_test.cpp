// The LV2 boundary of the processing core, called as a host calls it: ports read once per
// run and clamped, runs of any length in fixed chunks, nothing allocated while running; and
// the response curves painted for a host's mixer strip.
#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/ab.h"
#include "core/state_text.h"
#include "lv2/compare.h"
#include "lv2/feed.h"
#include "lv2/kept_message.h"
#include "lv2/inline_display.h"
#include "lv2/ports.h"
#include "tests/lv2/state_store.h"
#include "tests/lv2/urid_map.h"
#include "tests/support/loudness.h"
#include "tests/support/realtime_counters.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace {

constexpr uint32_t LONGEST = 10000;  // past the boundary's chunk

using oeqtest::UridMap;

// A kept setting of values of its own: the edition's defaults.
oeq::KeptSetting keptDefaults(const oeq::Edition& e, int heard = oeq::SLOT_A) {
    double d[oeq::MAX_PARAMS];
    for (int id = 0; id < e.paramCount; ++id) d[id] = e.params[id].def;
    return oeq::keptValues(e, d, heard);
}

// The host's side of the inline display: counts the plug-in's requests for a new picture.
struct QueueDraw {
    static void request(LV2_Inline_Display_Handle h) { ++*static_cast<int*>(h); }
    int requests = 0;
    LV2_Inline_Display draw{&requests, request};
    LV2_Feature feature{LV2_INLINEDISPLAY__queue_draw, &draw};
};

// One instance of plug-in `index` with every port wired to storage of its own; with a URID
// map, also the analyser's message ports; with a QueueDraw, the inline display's feature.
struct Rig {
    Rig(uint32_t index, double rate, UridMap* urids = nullptr, uint32_t frames = LONGEST, QueueDraw* draws = nullptr)
        : d(lv2_descriptor(index)), rate(rate), edition(*oeqlv2::editionOfUri(d->URI)), ports{edition} {
        channels = static_cast<uint32_t>(edition.channels);
        std::vector<const LV2_Feature*> features;
        if (urids) features.push_back(&urids->feature);
        if (draws) features.push_back(&draws->feature);
        features.push_back(nullptr);
        // No list at all when there is nothing in it, as a careless host might pass.
        h = d->instantiate(d, rate, "", features.size() > 1 ? features.data() : nullptr);
        if (urids) {
            map = &urids->map_;
            lv2_atom_forge_init(&forge, map);
            requests.assign(4096, 0);
            notify.assign(oeqlv2::NOTIFY_MINIMUM_BYTES, 0);
            d->connect_port(h, ports.control(), requests.data());
            d->connect_port(h, ports.notify(), notify.data());
            ask(false);
        }
        for (int id = 0; id < edition.paramCount; ++id) {
            control[id] = static_cast<float>(edition.params[id].def);
            d->connect_port(h, id, &control[id]);
        }
        d->connect_port(h, ports.latency(), &latency);
        d->connect_port(h, ports.cpu(), &cpu);
        d->connect_port(h, ports.idle(), &idle);
        for (uint32_t c = 0; c < channels; ++c) {
            in[c].assign(frames, 0.0f);
            out[c].assign(frames, 0.0f);
            d->connect_port(h, ports.audioIn(c), in[c].data());
            d->connect_port(h, ports.audioOut(c), out[c].data());
        }
        d->activate(h);
    }
    ~Rig() {
        d->deactivate(h);
        d->cleanup(h);
    }
    // The next run's requests: the analyser on or off, or none at all; with `inputHalves`
    // 0 or 1 the property that asks for the input's halves, without it (-1) an older
    // editor's request.
    void ask(bool on, bool send = true, int inputHalves = -1) {
        lv2_atom_forge_set_buffer(&forge, requests.data(), requests.size());
        LV2_Atom_Forge_Frame seq, obj;
        lv2_atom_forge_sequence_head(&forge, &seq, 0);
        if (send) {
            lv2_atom_forge_frame_time(&forge, 0);
            lv2_atom_forge_object(&forge, &obj, 0, urid(OEQ_LV2_ANALYSER_URI));
            lv2_atom_forge_key(&forge, urid(OEQ_LV2_ANALYSER_ON_URI));
            lv2_atom_forge_bool(&forge, on);
            if (inputHalves >= 0) {
                lv2_atom_forge_key(&forge, urid(OEQ_LV2_ANALYSER_INPUT_URI));
                lv2_atom_forge_bool(&forge, inputHalves == 1);
            }
            lv2_atom_forge_pop(&forge, &obj);
        }
        lv2_atom_forge_pop(&forge, &seq);
    }
    // The next run's requests: COMPARE's, as the editor sends it, and with `kept` the
    // editor's kept A/B setting and its question for the plug-in's.
    void askCompare(bool compare, bool measure, const oeq::KeptSetting* kept = nullptr) {
        lv2_atom_forge_set_buffer(&forge, requests.data(), requests.size());
        LV2_Atom_Forge_Frame seq, obj;
        lv2_atom_forge_sequence_head(&forge, &seq, 0);
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &obj, 0, urid(OEQ_LV2_COMPARE_URI));
        lv2_atom_forge_key(&forge, urid(OEQ_LV2_COMPARE_ON_URI));
        lv2_atom_forge_bool(&forge, compare);
        lv2_atom_forge_key(&forge, urid(OEQ_LV2_MEASURE_LOUDNESS_URI));
        lv2_atom_forge_bool(&forge, measure);
        lv2_atom_forge_pop(&forge, &obj);
        if (kept) {
            const oeqlv2::KeptUrids u = oeqlv2::mapKeptUrids(*map);
            EXPECT_TRUE(oeqlv2::forgeKeptMessage(forge, u, edition, *kept, true));
            EXPECT_TRUE(oeqlv2::forgeKeptAsk(forge, u, true));
        }
        lv2_atom_forge_pop(&forge, &seq);
    }
    // The loudness figures the last run sent.
    std::vector<double> figures() {
        std::vector<double> seen;
        const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*>(notify.data());
        LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
            const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
            if (obj->body.otype != urid(OEQ_LV2_LOUDNESS_URI)) continue;
            const LV2_Atom* v = nullptr;
            lv2_atom_object_get(obj, urid(OEQ_LV2_LOUDNESS_CHANGE_URI), &v, 0);
            EXPECT_TRUE(v && v->type == forge.Double);
            if (v && v->type == forge.Double) seen.push_back(reinterpret_cast<const LV2_Atom_Double*>(v)->body);
        }
        return seen;
    }
    // The next run's requests: the editor's kept A/B setting, and, with `ask`, its question
    // for the plug-in's.
    void sendKept(const oeq::KeptSetting* kept, bool ask = false) {
        lv2_atom_forge_set_buffer(&forge, requests.data(), requests.size());
        LV2_Atom_Forge_Frame seq;
        lv2_atom_forge_sequence_head(&forge, &seq, 0);
        const oeqlv2::KeptUrids u = oeqlv2::mapKeptUrids(*map);
        if (kept) {
            EXPECT_TRUE(oeqlv2::forgeKeptMessage(forge, u, edition, *kept, true));
        }
        if (ask) {
            EXPECT_TRUE(oeqlv2::forgeKeptAsk(forge, u, true));
        }
        lv2_atom_forge_pop(&forge, &seq);
    }
    // The kept setting the last run told the editor, if it told one.
    bool toldKept(oeq::KeptSetting& kept) {
        const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*>(notify.data());
        const oeqlv2::KeptUrids u = oeqlv2::mapKeptUrids(*map);
        bool told = false;
        LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
            told |= oeqlv2::readKeptMessage(u, &ev->body, static_cast<uint32_t>(sizeof(LV2_Atom) + ev->body.size), edition,
                                            kept);
        }
        return told;
    }
    const LV2_State_Interface* state() const {
        return static_cast<const LV2_State_Interface*>(d->extension_data(LV2_STATE__interface));
    }
    // A run as a host makes it: the notify port's capacity announced first.
    void runWithPorts(uint32_t n) {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(notify.data());
        seq->atom.size = static_cast<uint32_t>(notify.size() - sizeof(LV2_Atom));
        seq->atom.type = 0;
        d->run(h, n);
    }
    // The feed the last run sent: the samples of every message, per direction, and each
    // message's type.
    void feed(std::vector<float>& in, std::vector<float>& out, std::vector<LV2_URID>* types = nullptr) {
        const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*>(notify.data());
        const LV2_URID in_ = urid(OEQ_LV2_FEED_IN_URI);
        const LV2_URID out_ = urid(OEQ_LV2_FEED_OUT_URI);
        LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
            const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
            if (types) types->push_back(obj->body.otype);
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
    const oeq::Edition& edition;
    const oeqlv2::PortMap ports;
    LV2_Handle h;
    uint32_t channels;
    float control[oeq::MAX_PARAMS];
    float latency = -1, cpu = -1, idle = -1;
    std::vector<float> in[2], out[2];
    LV2_URID urid(const char* uri) { return map ? map->map(map->handle, uri) : 0; }
    LV2_Atom_Forge forge;
    LV2_URID_Map* map = nullptr;
    std::vector<uint8_t> requests, notify;
};

TEST(Lv2Dsp, RunAllocatesNothing) {
    for (uint32_t index = 0; index < oeq::EDITION_COUNT; ++index) {
        for (int inputHalves : {0, 1}) {
            SCOPED_TRACE(oeqlv2::PLUGIN_URIS[index]);
            SCOPED_TRACE(inputHalves ? "the input's halves" : "the output's");
            UridMap urids;
            // The host's redraw requests too: run() makes them on every change below.
            QueueDraw draws;
            Rig rig(index, 48000, &urids, LONGEST, &draws);
            // The analyser's feed on: the editor's messages go out on every run.
            rig.ask(true, true, inputHalves);
            rig.runWithPorts(64);
            rig.ask(false, false);
            // The editor open: the loudness meters run, and a figure goes out on every run; every
            // run also takes a kept A/B setting and a question for it, and answers.
            oeq::KeptSetting kept = keptDefaults(rig.edition);
            kept.values[0] = 2.5;
            rig.askCompare(false, true, &kept);
            std::mt19937 rng(3);
            std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
            for (uint32_t c = 0; c < rig.channels; ++c)
                for (float& x : rig.in[c]) x = noise(rng);
            rig.d->run(rig.h, 256);
            const oeqtest::RealtimeCounts before = oeqtest::realtimeCounts();
            // The host's audio thread: nothing but run() and the host's own port writes.
            std::thread audio([&] {
                oeqtest::trapSyscalls();
                oeqtest::Counting counting;
                const int params = rig.edition.paramCount;
                for (int k = 0; k < 2000; ++k) {
                    if (k == 1000) rig.askCompare(true, true, &kept);
                    // Every band of every set moving, the switches (Listen too) flipping, and runs
                    // of every length up to past the chunk the boundary cuts them into.
                    rig.control[k % params] = static_cast<float>(rig.edition.params[k % params].min + (k % 7) * 0.9);
                    rig.runWithPorts(k % 50 == 0 ? LONGEST : static_cast<uint32_t>(rng() % 700));
                }
            });
            audio.join();
            EXPECT_EQ(oeqtest::realtimeCounts(), before);
            EXPECT_GT(draws.requests, 0);
            oeq::KeptSetting told;
            EXPECT_TRUE(rig.toldKept(told));
            EXPECT_EQ(told.values[0], 2.5);
        }
    }
}

TEST(Lv2Dsp, PortsAsAHostUsesThem) {
    // Latency and the status outputs, at the rates where the oversampler is in and out.
    struct Row {
        double rate;
        float latency;
    };
    for (const Row& r : {Row{44100, 63}, Row{48000, 63}, Row{96000, 0}})
        for (uint32_t index = 0; index < oeq::EDITION_COUNT; ++index) {
            Rig rig(index, r.rate);
            rig.d->run(rig.h, 0);
            EXPECT_EQ(rig.latency, r.latency) << r.rate << " Hz, " << rig.d->URI;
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
    rig.d->connect_port(rig.h, rig.ports.audioIn(0), nullptr);
    rig.out[0][0] = 1.0f;
    rig.d->run(rig.h, 64);
    EXPECT_EQ(rig.out[0][0], 0.0f);
}

// The inline-display interface a host finds in the plug-in's extension data.
const LV2_Inline_Display_Interface* inlineDisplay(const LV2_Descriptor* d) {
    return static_cast<const LV2_Inline_Display_Interface*>(d->extension_data(LV2_INLINEDISPLAY__interface));
}

uint32_t pixel(const LV2_Inline_Display_Image_Surface& p, int x, int y) {
    return *reinterpret_cast<const uint32_t*>(p.data + static_cast<size_t>(y) * p.stride + 4 * x);
}

// Pixels of columns [x0, x1) and rows [y0, y1) that show colour c, within what anti-aliasing
// leaves of a line's core.
int pixelsOf(const LV2_Inline_Display_Image_Surface& p, const oeqlv2::Rgb& c, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) {
            const uint32_t v = pixel(p, x, y);
            const int rgb[3] = {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
            const double want[3] = {c.r * 255, c.g * 255, c.b * 255};
            bool near = true;
            for (int k = 0; k < 3; ++k) near = near && std::fabs(rgb[k] - want[k]) <= 12;
            n += near;
        }
    return n;
}

// Every pixel painted: an opaque picture, as a host composites it.
bool opaque(const LV2_Inline_Display_Image_Surface& p) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if ((pixel(p, x, y) >> 24) != 255) return false;
    return true;
}

// The mixer strip's picture: the first set's curve in its colour, and in the plug-ins with
// two sets the second set's in the other. A boost of the first set's low band shows above
// the middle on the left; a cut of the second set's 4 kHz bell below it on the right.
TEST(Lv2Dsp, InlineDisplayDrawsEachSetsCurveInItsColour) {
    for (uint32_t index = 0; index < oeq::EDITION_COUNT; ++index) {
        SCOPED_TRACE(oeqlv2::PLUGIN_URIS[index]);
        Rig rig(index, 48000);
        const oeq::Edition& e = rig.edition;
        rig.control[oeq::P_RANGE] = 2;
        rig.control[e.idOf(oeq::P_LOW_GAIN, 0)] = 5;
        if (e.sets == 2) {
            rig.control[e.idOf(oeq::P_HIGH_GAIN, 1)] = -5;
            rig.control[e.idOf(oeq::P_HIGH_FREQ, 1)] = 3;
        }
        rig.d->run(rig.h, 64);
        const LV2_Inline_Display_Interface* idisp = inlineDisplay(rig.d);
        ASSERT_NE(idisp, nullptr);
        const LV2_Inline_Display_Image_Surface* p = idisp->render(rig.h, 300, 300);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->width, 300);
        ASSERT_TRUE(opaque(*p));
        const int w = p->width, h = p->height, mid = h / 2;
        EXPECT_GT(pixelsOf(*p, oeqlv2::CURVE_COLOURS[0], 0, w / 4, 0, mid - 4), 20) << "the first set's boost";
        EXPECT_EQ(pixelsOf(*p, oeqlv2::CURVE_COLOURS[0], 0, w / 4, mid + 4, h), 0);
        if (e.sets == 2) {
            EXPECT_GT(pixelsOf(*p, oeqlv2::CURVE_COLOURS[1], w * 7 / 10, w * 17 / 20, mid + 4, h), 20) << "the second set's cut";
            EXPECT_EQ(pixelsOf(*p, oeqlv2::CURVE_COLOURS[1], 0, w, 0, mid - 4), 0);
        } else {
            EXPECT_EQ(pixelsOf(*p, oeqlv2::CURVE_COLOURS[1], 0, w, 0, h), 0) << "one set, one curve";
        }
    }
}

// Whatever room the host offers, the picture fits it and is painted whole, with the
// surface made anew at each change of size; no room at all is no picture.
TEST(Lv2Dsp, InlineDisplayFitsAnySizeOffered) {
    struct Row {
        uint32_t w, h;
    };
    const Row rows[] = {{300, 300}, {120, 40}, {1, 1}, {0, 80}, {80, 0}, {1, 5000}, {5000, 5000},
                        {UINT32_MAX, UINT32_MAX}, {UINT32_MAX, 2}, {2, UINT32_MAX}, {300, 300}};
    Rig rig(2, 48000);
    const LV2_Inline_Display_Interface* idisp = inlineDisplay(rig.d);
    ASSERT_NE(idisp, nullptr);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << " x " << r.h);
        const LV2_Inline_Display_Image_Surface* p = idisp->render(rig.h, r.w, r.h);
        if (r.w == 0 || r.h == 0) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->data, nullptr);
        // The whole width up to a mixer strip's size; never more height than offered.
        EXPECT_EQ(uint32_t(p->width), std::min(r.w, oeqlv2::INLINE_MAX_SIDE));
        EXPECT_GE(p->height, 1);
        EXPECT_LE(uint32_t(p->height), std::min(r.h, oeqlv2::INLINE_MAX_SIDE));
        EXPECT_GE(p->stride, 4 * p->width);
        EXPECT_TRUE(opaque(*p));
        // Given the room, wider than tall: the detail is along the frequency axis.
        if (r.w >= 10 && r.h >= r.w) {
            EXPECT_LT(p->height, p->width);
        }
    }
}

// A host may ask for a picture at any time between instantiation and cleanup: before the
// ports are connected and the instance activated, and after it is deactivated.
TEST(Lv2Dsp, InlineDisplayBeforeActivationAndAfterDeactivation) {
    for (uint32_t index = 0; index < oeq::EDITION_COUNT; ++index) {
        SCOPED_TRACE(oeqlv2::PLUGIN_URIS[index]);
        const LV2_Descriptor* d = lv2_descriptor(index);
        LV2_Handle h = d->instantiate(d, 44100, "", nullptr);
        ASSERT_NE(h, nullptr);
        const LV2_Inline_Display_Image_Surface* p = inlineDisplay(d)->render(h, 120, 80);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(opaque(*p));
        // Flat at the defaults: the first set's curve along the middle.
        EXPECT_GT(pixelsOf(*p, oeqlv2::CURVE_COLOURS[0], 0, p->width, p->height / 2 - 3, p->height / 2 + 3), 60);
        d->cleanup(h);
    }
    Rig rig(3, 48000);
    rig.d->run(rig.h, 64);
    rig.d->deactivate(rig.h);
    EXPECT_NE(inlineDisplay(rig.d)->render(rig.h, 120, 80), nullptr);
    rig.d->activate(rig.h);
}

// run() asks the host for a new picture only when a control's value has changed, once
// per change; a host writing the same values again, or values that clamp to the same,
// costs no redraw.
TEST(Lv2Dsp, InlineDisplayRedrawAskedForOnlyAfterAChange) {
    for (uint32_t index = 0; index < oeq::EDITION_COUNT; ++index) {
        SCOPED_TRACE(oeqlv2::PLUGIN_URIS[index]);
        QueueDraw draws;
        Rig rig(index, 48000, nullptr, LONGEST, &draws);
        // A control of the last set, which is the second one where there are two.
        const int id = rig.edition.idOf(oeq::P_LOW_GAIN, rig.edition.sets - 1);
        struct Step {
            float value;
            int requests;  // so far, after the step's run
        };
        for (const Step& s : {Step{0, 0}, Step{0, 0}, Step{2.5f, 1}, Step{2.5f, 1}, Step{9, 2}, Step{7, 2}, Step{-1, 3}}) {
            rig.control[id] = s.value;
            rig.d->run(rig.h, 32);
            EXPECT_EQ(draws.requests, s.requests) << "after " << s.value;
        }
    }
}

// The analyser's feed: nothing until the editor asks, then every run's pairs, sample for
// sample, until it says stop. The stereo plug-in sends its input and output (each the
// pair's mean); one with two control sets sends its output's two halves in the same two
// vectors, mid and side or left and right, or, when the request asks for them (MATCH
// learning), its input's, in messages whose type says so. A request without the property,
// as an older editor sends it, asks for the output's.
TEST(Lv2Dsp, AnalyserFeedWhileAskedFor) {
    using Pair = float (*)(const Rig&, uint32_t);
    const Pair inMean = [](const Rig& r, uint32_t i) { return 0.5f * (r.in[0][i] + r.in[1][i]); };
    const Pair outMean = [](const Rig& r, uint32_t i) { return 0.5f * (r.out[0][i] + r.out[1][i]); };
    const Pair inSide = [](const Rig& r, uint32_t i) { return 0.5f * (r.in[0][i] - r.in[1][i]); };
    const Pair outSide = [](const Rig& r, uint32_t i) { return 0.5f * (r.out[0][i] - r.out[1][i]); };
    const Pair inL = [](const Rig& r, uint32_t i) { return r.in[0][i]; };
    const Pair inR = [](const Rig& r, uint32_t i) { return r.in[1][i]; };
    const Pair outL = [](const Rig& r, uint32_t i) { return r.out[0][i]; };
    const Pair outR = [](const Rig& r, uint32_t i) { return r.out[1][i]; };
    struct Row {
        uint32_t index;
        int inputHalves;  // the request's property; -1 without it
        Pair first, second;
        bool inputType;  // the messages say they hold the input's halves
    };
    const Row rows[] = {
        {0, -1, inMean, outMean, false}, {0, 1, inMean, outMean, false},  // one set's input is in every message
        {2, -1, outMean, outSide, false}, {2, 0, outMean, outSide, false}, {2, 1, inMean, inSide, true},
        {3, -1, outL, outR, false},       {3, 1, inL, inR, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(oeqlv2::PLUGIN_URIS[row.index]);
        SCOPED_TRACE(row.inputHalves);
        UridMap urids;
        Rig rig(row.index, 48000, &urids, 2 * LONGEST);
        // A boost in each set, so that no half of the output is the input's.
        rig.control[oeq::P_LOW_GAIN] = 5.0f;
        if (rig.edition.sets == 2) rig.control[oeq::P_HIGH_GAIN + oeq::SET_STRIDE] = 5.0f;
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < 2 * LONGEST; ++i) rig.in[c][i] = 0.1f * std::sin(0.01f * i + c);
        std::vector<float> in, out;
        std::vector<LV2_URID> types;
        rig.ask(false, false);
        rig.runWithPorts(256);
        rig.feed(in, out);
        EXPECT_TRUE(in.empty());
        // The output's halves first, more than the notify port takes in one run: the rest
        // waits in the ring for the next run, and must not go out then as the input's.
        rig.ask(true);
        rig.runWithPorts(2 * LONGEST);
        rig.ask(true, true, row.inputHalves);
        rig.runWithPorts(300);
        in.clear(), out.clear();
        rig.feed(in, out, &types);
        if (row.inputHalves == 1) {
            EXPECT_EQ(in.size(), 300u) << "nothing of the earlier runs";
        }
        ASSERT_GE(in.size(), 300u);
        ASSERT_EQ(out.size(), in.size());
        const size_t at = in.size() - 300;
        for (uint32_t i = 0; i < 300; ++i) {
            ASSERT_EQ(in[at + i], row.first(rig, i)) << i;
            ASSERT_EQ(out[at + i], row.second(rig, i)) << i;
        }
        for (LV2_URID t : types) EXPECT_EQ(t, rig.urid(row.inputType ? OEQ_LV2_INPUT_FEED_URI : OEQ_LV2_FEED_URI));
    }
    // The rest of a feed's life is the same in every plug-in.
    UridMap urids;
    Rig rig(0, 48000, &urids);
    std::vector<float> in, out;
    rig.ask(true);
    rig.runWithPorts(256);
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

using oeqtest::StateStore;

// A/B through the state extension, as a host saves and restores a session: the ports are the
// heard setting; the state holds the kept one as its lines, portable text, only while it
// differs. A state without it (an older version's, one with A = B, a preset) is A = B at the
// ports restored with it, and the plug-in tells the editor the kept setting after a restore
// and when asked.
TEST(Lv2Dsp, KeptSettingTravelsThroughTheState) {
    for (uint32_t index : {0u, 2u}) {
        UridMap urids;
        Rig a(index, 48000, &urids, 256);
        SCOPED_TRACE(a.edition.key);
        const oeq::Edition& e = a.edition;
        const uint32_t key = a.urid(OEQ_LV2_KEPT_STATE_URI);
        auto save = [&](Rig& rig) {
            StateStore st;
            EXPECT_EQ(rig.state()->save(rig.h, StateStore::store, &st, 0, nullptr), LV2_STATE_SUCCESS);
            return st;
        };
        a.runWithPorts(64);
        EXPECT_EQ(save(a).values.count(key), 0u) << "a fresh instance: A = B";

        // The editor keeps B with a setting of its own; the ports hold A.
        a.control[2] = -3.0f;
        oeq::KeptSetting kept = keptDefaults(e);
        kept.values[3] = 0.1;
        kept.values[e.paramCount - 1] = 2;
        a.sendKept(&kept);
        a.runWithPorts(64);
        const StateStore saved = save(a);
        ASSERT_EQ(saved.values.count(key), 1u);
        const StateStore::Value& v = saved.values.at(key);
        EXPECT_EQ(v.type, a.urid(LV2_ATOM__String));
        EXPECT_EQ(v.flags, uint32_t(LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE));
        char lines[oeq::STATE_BUFFER];
        oeq::formatKept(e, kept, lines, sizeof lines);
        EXPECT_EQ(saved.text(key), lines);
        EXPECT_EQ(v.bytes.back(), 0) << "an atom:String ends in its terminator";

        struct Case {
            const char* what;
            std::function<void(StateStore&)> state;
            std::vector<std::pair<int, double>> kept;  // from the defaults; empty: A = B
            int heard;
        };
        const Case cases[] = {
            {"both settings", [&](StateStore& s) { s = saved; }, {{3, 0.1}, {e.paramCount - 1, 2}}, oeq::SLOT_A},
            {"an older version's state", [](StateStore&) {}, {}, oeq::SLOT_A},
            {"by hand, A kept", [&](StateStore& s) { StateStore::store(&s, key, "A 4 7.5\n", 9, a.urid(LV2_ATOM__String), 0); },
             {{4, 7.5}}, oeq::SLOT_B},
            {"not text", [&](StateStore& s) { StateStore::store(&s, key, "B 4 7.5\n", 9, a.urid(LV2_ATOM__Int), 0); }, {},
             oeq::SLOT_A},
            {"no kept line in it", [&](StateStore& s) { StateStore::store(&s, key, "4=7.5", 6, a.urid(LV2_ATOM__String), 0); },
             {}, oeq::SLOT_A},
            {"no terminator", [&](StateStore& s) { StateStore::store(&s, key, "B 4 7.5", 7, a.urid(LV2_ATOM__String), 0); },
             {{4, 7.5}}, oeq::SLOT_A},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Rig b(index, 48000, &urids, 256);
            StateStore st;
            c.state(st);
            ASSERT_EQ(b.state()->restore(b.h, StateStore::retrieve, &st, 0, nullptr), LV2_STATE_SUCCESS);
            // The host sets the ports it saved after the state.
            b.control[2] = -3.0f;
            b.runWithPorts(64);
            oeq::KeptSetting told;
            ASSERT_TRUE(b.toldKept(told)) << "a restore is told to the editor";
            oeq::KeptSetting want = keptDefaults(e);
            if (c.kept.empty()) want.values[2] = -3.0;  // A = B: the ports
            for (auto [id, x] : c.kept) {
                want.values[id] = x;
                // Lines of one control set only, as a hand-written stereo state has, set both sets.
                if (c.kept.size() == 1 && e.sets == 2) want.values[id + oeq::SET_STRIDE] = x;
            }
            want.heard = c.heard;
            for (int id = 0; id < e.paramCount; ++id) EXPECT_EQ(told.values[id], want.values[id]) << id;
            EXPECT_EQ(told.heard, c.heard);
            EXPECT_EQ(told.same, c.kept.empty());
            b.runWithPorts(64);
            EXPECT_FALSE(b.toldKept(told)) << "once";
            b.sendKept(nullptr, true);
            b.runWithPorts(64);
            EXPECT_TRUE(b.toldKept(told)) << "and when asked";
            const StateStore again = save(b);
            if (c.kept.empty()) {
                EXPECT_EQ(again.values.count(key), 0u);
                // A = B follows the ports: changed, they are still one setting.
                b.control[5] = 4.0f;
                b.runWithPorts(64);
                EXPECT_EQ(save(b).values.count(key), 0u);
            } else {
                oeq::formatKept(e, want, lines, sizeof lines);
                EXPECT_EQ(again.text(key), lines);
            }
        }
    }
    // Without the host's URID map there is no A/B to save, and nothing fails.
    Rig bare(0, 48000);
    StateStore st;
    EXPECT_EQ(bare.state()->save(bare.h, StateStore::store, &st, 0, nullptr), LV2_STATE_SUCCESS);
    EXPECT_EQ(bare.state()->restore(bare.h, StateStore::retrieve, &st, 0, nullptr), LV2_STATE_SUCCESS);
    EXPECT_TRUE(st.values.empty());
}

// The kept message against what a confused or hostile sender could make: only a whole one,
// of the edition's parameter count, finite, with a slot of 0 or 1, is taken, and its values are
// clamped. Each goes to the reader in a buffer of exactly the size it claims.
TEST(Lv2Dsp, KeptReaderRefusesMalformedMessages) {
    UridMap urids;
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &urids.map_);
    const oeqlv2::KeptUrids u = oeqlv2::mapKeptUrids(urids.map_);
    const oeq::Edition& e = oeq::MS_EDITION;
    struct Shape {
        uint32_t count = 31, childSize = sizeof(double);
        LV2_URID childType = 0, slotType = 0, sameType = 0, otype = 0;
        double first = 1.0;
        int32_t slot = 1;
        bool withValues = true, withSlot = true, withSame = true;
    };
    auto make = [&](const Shape& s) {
        std::vector<uint8_t> bytes(1024, 0);
        double values[40] = {};
        values[0] = s.first;
        lv2_atom_forge_set_buffer(&forge, bytes.data(), bytes.size());
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_object(&forge, &frame, 0, s.otype ? s.otype : u.kept);
        if (s.withSlot) {
            lv2_atom_forge_key(&forge, u.heard);
            if (s.slotType == forge.Bool)
                lv2_atom_forge_bool(&forge, s.slot != 0);
            else
                lv2_atom_forge_int(&forge, s.slot);
        }
        if (s.withSame) {
            lv2_atom_forge_key(&forge, u.same);
            if (s.sameType == forge.Int)
                lv2_atom_forge_int(&forge, 0);
            else
                lv2_atom_forge_bool(&forge, false);
        }
        if (s.withValues) {
            lv2_atom_forge_key(&forge, u.values);
            lv2_atom_forge_vector(&forge, s.childSize, s.childType ? s.childType : forge.Double,
                                  s.count * sizeof(double) / s.childSize, values);
        }
        lv2_atom_forge_pop(&forge, &frame);
        bytes.resize(lv2_atom_total_size(reinterpret_cast<const LV2_Atom*>(bytes.data())));
        return bytes;
    };
    auto read = [&](const std::vector<uint8_t>& bytes, uint32_t size, oeq::KeptSetting& k) {
        std::vector<uint8_t> exact(bytes.begin(), bytes.begin() + std::min<size_t>(size, bytes.size()));
        return oeqlv2::readKeptMessage(u, exact.data(), size, e, k);
    };
    auto with = [](auto change) {
        Shape s;
        change(s);
        return s;
    };
    struct Row {
        const char* what;
        Shape shape;
        bool good;
    };
    const Row rows[] = {
        {"well formed", Shape{}, true},
        {"a value beyond the knob, clamped", with([](Shape& s) { s.first = 99; }), true},
        {"the stereo edition's count", with([](Shape& s) { s.count = 16; }), false},
        {"one value too many", with([](Shape& s) { s.count = 32; }), false},
        {"floats", with([&](Shape& s) { s.childType = forge.Float, s.childSize = sizeof(float); }), false},
        {"longs", with([&](Shape& s) { s.childType = forge.Long; }), false},
        {"a value that is not a number", with([](Shape& s) { s.first = std::nan(""); }), false},
        {"an infinite value", with([](Shape& s) { s.first = INFINITY; }), false},
        {"slot 2", with([](Shape& s) { s.slot = 2; }), false},
        {"slot -1", with([](Shape& s) { s.slot = -1; }), false},
        {"the slot as a bool", with([&](Shape& s) { s.slotType = forge.Bool; }), false},
        {"no slot", with([](Shape& s) { s.withSlot = false; }), false},
        {"no values", with([](Shape& s) { s.withValues = false; }), false},
        {"no A = B flag", with([](Shape& s) { s.withSame = false; }), false},
        {"the A = B flag as an int", with([&](Shape& s) { s.sameType = forge.Int; }), false},
        {"an ask", with([&](Shape& s) { s.otype = u.ask; }), false},
    };
    for (const Row& r : rows) {
        const std::vector<uint8_t> m = make(r.shape);
        oeq::KeptSetting k;
        EXPECT_EQ(read(m, static_cast<uint32_t>(m.size()), k), r.good) << r.what;
        if (r.good) {
            EXPECT_EQ(k.values[0], std::fmin(r.shape.first, e.params[0].max)) << r.what;
        }
    }
    // Every prefix of a good message is refused.
    const std::vector<uint8_t> m = make(Shape{});
    oeq::KeptSetting k;
    for (uint32_t size = 0; size < m.size(); ++size) EXPECT_FALSE(read(m, size, k)) << size;
    ASSERT_TRUE(read(m, static_cast<uint32_t>(m.size()), k));
    EXPECT_EQ(k.heard, oeq::SLOT_B);
    EXPECT_FALSE(oeqlv2::isKeptAsk(u, m.data(), static_cast<uint32_t>(m.size())));

    // Forged whole or not at all: a forge too small for the message keeps what it had.
    std::vector<uint8_t> small(oeqlv2::keptEventBytes(e.paramCount) + 32, 0);
    for (uint32_t room = 0; room < small.size(); room += 8) {
        lv2_atom_forge_set_buffer(&forge, small.data(), 32 + room);
        LV2_Atom_Forge_Frame seq;
        lv2_atom_forge_sequence_head(&forge, &seq, 0);
        const uint32_t before = forge.offset;
        const bool fits = oeqlv2::forgeKeptMessage(forge, u, e, keptDefaults(e), true);
        EXPECT_EQ(fits, 32 + room >= before + oeqlv2::keptEventBytes(e.paramCount)) << room;
        if (!fits) {
            EXPECT_EQ(forge.offset, before) << room;
        }
        lv2_atom_forge_pop(&forge, &seq);
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(small.data());
        EXPECT_EQ(sequence->atom.size, forge.offset - sizeof(LV2_Atom)) << room;
    }
}

}  // namespace

namespace {

// COMPARE through the LV2 boundary, as the editor drives it with its messages: the figure the
// plug-in sends while the meters run, and the input at the equalized output's loudness while
// COMPARE is on, without a click. Loudness measured apart from the plug-in's meters.
TEST(Lv2Dsp, CompareMatchesTheEqualizedLoudnessAndSendsTheFigure) {
    constexpr double RATE = 48000;
    constexpr uint32_t RUN = 4800;
    for (uint32_t index : {0u, 2u}) {
        SCOPED_TRACE(oeqlv2::PLUGIN_URIS[index]);
        UridMap urids;
        Rig rig(index, RATE, &urids, RUN);
        // The top lifted by 6 dB; the M/S plug-in's side by Mid 3 as well.
        rig.control[oeq::P_RANGE] = 0.0f;
        rig.control[oeq::P_HIGH_FREQ] = 3.0f;
        rig.control[oeq::P_HIGH_GAIN] = 5.0f;
        if (rig.edition.sets == 2) rig.control[8 + oeq::SET_STRIDE] = 5.0f;
        const oeqtest::StereoPink noise(1 << 18, RATE, 0.1);
        std::vector<float> in[2], out[2], figures;
        auto play = [&](double seconds) {
            std::vector<double> sent;
            for (int k = 0; k < static_cast<int>(seconds * RATE / RUN); ++k) {
                for (uint32_t c = 0; c < 2; ++c)
                    for (uint32_t i = 0; i < RUN; ++i) rig.in[c][i] = noise.at(c, in[0].size() + i);
                rig.runWithPorts(RUN);
                rig.ask(false, false);  // a request goes once
                for (uint32_t c = 0; c < 2; ++c) {
                    in[c].insert(in[c].end(), rig.in[c].begin(), rig.in[c].end());
                    out[c].insert(out[c].end(), rig.out[c].begin(), rig.out[c].end());
                }
                for (double f : rig.figures()) sent.push_back(f);
            }
            return sent;
        };
        auto lufs = [&](const std::vector<float>* x) {
            return oeqtest::shortTermLufs(x[0], x[1], x[0].size() - 168000, x[0].size(), RATE);
        };

        std::vector<double> sent = play(0.5);
        EXPECT_TRUE(sent.empty()) << "no figure before the editor asks";
        rig.askCompare(false, true);
        sent = play(4.0);
        // The request is answered at once, unknown; then only changes go out, at most ten a second.
        ASSERT_GE(sent.size(), 2u);
        EXPECT_TRUE(std::isnan(sent.front()));
        EXPECT_LE(sent.size(), 41u);
        const double figure = sent.back();
        const double equalized = lufs(out);
        EXPECT_NEAR(figure, equalized - lufs(in), 0.1);
        EXPECT_GT(figure, 1.0);

        const size_t on = out[0].size();
        rig.askCompare(true, true);
        sent = play(4.0);
        EXPECT_EQ(sent, std::vector<double>{figure}) << "the held figure, once, for the request";
        EXPECT_NEAR(lufs(out), equalized, 0.5);
        const float across = oeqtest::largestStep(out[0], out[1], on - 2400, on + 4800);
        const float own = std::max(oeqtest::largestStep(out[0], out[1], on - 48000, on - 2400),
                                   oeqtest::largestStep(out[0], out[1], on + 24000, on + 72000));
        EXPECT_LT(across, own) << "a click as COMPARE goes on";

        rig.askCompare(false, false);
        play(0.2);
        EXPECT_TRUE(play(0.5).empty()) << "nothing once the editor has gone";
    }
}

// COMPARE's messages as the two binaries exchange them: each comes back as it went, the figure
// goes into a sequence whole or not at all, and the readers refuse what is not one of them.
TEST(Lv2Dsp, CompareMessagesRoundTripAndRefuseMalformedOnes) {
    UridMap urids;
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &urids.map_);
    const oeqlv2::CompareUrids u = oeqlv2::mapCompareUrids(urids.map_);
    auto id = [&](const char* uri) { return urids.map_.map(urids.map_.handle, uri); };

    // The editor's request, every combination.
    for (int k = 0; k < 4; ++k) {
        alignas(8) uint8_t buf[128];
        lv2_atom_forge_set_buffer(&forge, buf, sizeof buf);
        ASSERT_TRUE(oeqlv2::forgeCompareRequest(forge, u, {k % 2 == 1, k / 2 == 1}));
        const uint32_t size = lv2_atom_total_size(reinterpret_cast<const LV2_Atom*>(buf));
        oeqlv2::CompareRequest r;
        ASSERT_TRUE(oeqlv2::readCompareRequest(u, buf, size, r));
        EXPECT_EQ(r.compare, k % 2 == 1);
        EXPECT_EQ(r.measure, k / 2 == 1);
        for (uint32_t cut = 0; cut < size; ++cut) EXPECT_FALSE(oeqlv2::readCompareRequest(u, buf, cut, r)) << cut;
    }

    // The figure: whole or not at all, in any room.
    for (double change : {2.75, -0.5, std::nan("")}) {
        const uint32_t whole = oeqlv2::loudnessEventBytes();
        for (uint32_t capacity = 16; capacity <= 16 + whole + 8; ++capacity) {
            std::vector<uint8_t> buf(capacity);
            lv2_atom_forge_set_buffer(&forge, buf.data(), capacity);
            LV2_Atom_Forge_Frame seq;
            ASSERT_TRUE(lv2_atom_forge_sequence_head(&forge, &seq, 0));
            const bool in = oeqlv2::forgeLoudnessMessage(forge, u, change);
            lv2_atom_forge_pop(&forge, &seq);
            EXPECT_EQ(in, capacity >= 16 + whole) << capacity;
            const auto* s = reinterpret_cast<const LV2_Atom_Sequence*>(buf.data());
            ASSERT_EQ(s->atom.size, sizeof(LV2_Atom_Sequence_Body) + (in ? whole : 0)) << capacity;
            if (!in) continue;
            const LV2_Atom_Event* ev = lv2_atom_sequence_begin(&s->body);
            double read = 0.0;
            ASSERT_TRUE(oeqlv2::readLoudnessMessage(u, &ev->body, lv2_atom_total_size(&ev->body), read));
            EXPECT_TRUE(read == change || (std::isnan(read) && std::isnan(change)));
        }
    }

    // Hand-made objects that are not what they say: each refused, in a buffer of the size it claims.
    struct Row {
        const char* what;
        LV2_URID otype, key, type;
        uint32_t bodySize;
        double value;
    };
    const Row rows[] = {
        {"another object type", id(OEQ_LV2_FEED_URI), u.change, forge.Double, 8, 1.0},
        {"the figure as a float", u.figure, u.change, forge.Float, 4, 1.0},
        {"the figure cut short", u.figure, u.change, forge.Double, 4, 1.0},
        {"an infinite figure", u.figure, u.change, forge.Double, 8, HUGE_VAL},
        {"no figure", u.figure, id(OEQ_LV2_FEED_IN_URI), forge.Double, 8, 1.0},
        {"a request's Bool as an Int", u.request, u.compareOn, forge.Int, 4, 1.0},
        {"a request's Bool cut short", u.request, u.measure, forge.Bool, 2, 1.0},
    };
    for (const Row& r : rows) {
        alignas(8) uint8_t buf[128] = {};
        lv2_atom_forge_set_buffer(&forge, buf, sizeof buf);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_object(&forge, &frame, 0, r.otype);
        lv2_atom_forge_key(&forge, r.key);
        const LV2_Atom head{r.bodySize, r.type};
        lv2_atom_forge_write(&forge, &head, sizeof head);
        int32_t one = 1;
        lv2_atom_forge_write(&forge, r.type == forge.Double ? static_cast<const void*>(&r.value) : &one, r.bodySize);
        lv2_atom_forge_pop(&forge, &frame);
        const uint32_t size = lv2_atom_total_size(reinterpret_cast<const LV2_Atom*>(buf));
        double change = 0.0;
        oeqlv2::CompareRequest request;
        EXPECT_FALSE(oeqlv2::readLoudnessMessage(u, buf, size, change)) << r.what;
        EXPECT_FALSE(oeqlv2::readCompareRequest(u, buf, size, request)) << r.what;
    }
}

}  // namespace
