// The LV2 boundary of the processing core: two plug-ins (stereo and mono) whose control
// ports are the sixteen parameters, read once per run and clamped as host events are. The
// editor runs in a process or thread of the host's choosing, so the analyser's signal
// reaches it as messages on an atom port, drained from the same rings the CLAP editor reads.
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <new>

#include "core/denormals.h"
#include "core/processor.h"
#include "lv2/feed.h"
#include "lv2/ports.h"

namespace {

// LV2 hosts need not announce a block size; the core works a longer run in chunks of the
// length its work buffers were sized for at instantiation, so the audio thread never
// grows them.
constexpr uint32_t CHUNK = 4096;
// Samples per direction in one feed message; a longer run sends several.
constexpr uint32_t FEED_BLOCK = 4096;

struct Urids {
    LV2_URID analyser = 0, analyserOn = 0;
    oeqlv2::FeedUrids feed;
};

struct Instance {
    oeq::Processor core;
    uint32_t channels = 2;
    const float* control[oeq::PARAM_COUNT] = {};
    float* latency = nullptr;
    float* cpu = nullptr;
    float* idle = nullptr;
    const float* in[2] = {};
    float* out[2] = {};
    const LV2_Atom_Sequence* requests = nullptr;
    LV2_Atom_Sequence* notify = nullptr;
    // Without the host's URID map the analyser has no messages, and simply stays off.
    bool canFeed = false;
    Urids urid;
    LV2_Atom_Forge forge;
    float feedIn[FEED_BLOCK];
    float feedOut[FEED_BLOCK];
};

const LV2_URID_Map* findMap(const LV2_Feature* const* features) {
    for (int i = 0; features && features[i]; ++i)
        if (features[i]->URI && std::strcmp(features[i]->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*>(features[i]->data);
    return nullptr;
}

LV2_Handle instantiate(const LV2_Descriptor* d, double rate, const char*, const LV2_Feature* const* features) {
    if (!(rate > 0.0) || !std::isfinite(rate)) return nullptr;
    auto* self = new (std::nothrow) Instance;
    if (!self) return nullptr;
    self->channels = std::strcmp(d->URI, oeqlv2::MONO_URI) == 0 ? 1 : 2;
    if (const LV2_URID_Map* map = findMap(features); map && map->map) {
        self->urid.analyser = map->map(map->handle, OEQ_LV2_ANALYSER_URI);
        self->urid.analyserOn = map->map(map->handle, OEQ_LV2_ANALYSER_ON_URI);
        self->urid.feed = oeqlv2::mapFeedUrids(*map);
        lv2_atom_forge_init(&self->forge, const_cast<LV2_URID_Map*>(map));
        self->canFeed = true;
    }
    try {
        self->core.activateProcessing(rate, CHUNK);
    } catch (...) {
        delete self;
        return nullptr;
    }
    return self;
}

void connect_port(LV2_Handle h, uint32_t port, void* data) {
    auto* self = static_cast<Instance*>(h);
    if (port < oeq::PARAM_COUNT) {
        self->control[port] = static_cast<const float*>(data);
        return;
    }
    switch (port) {
        case oeqlv2::PORT_LATENCY: self->latency = static_cast<float*>(data); return;
        case oeqlv2::PORT_CPU: self->cpu = static_cast<float*>(data); return;
        case oeqlv2::PORT_IDLE: self->idle = static_cast<float*>(data); return;
        case oeqlv2::PORT_CONTROL: self->requests = static_cast<const LV2_Atom_Sequence*>(data); return;
        case oeqlv2::PORT_NOTIFY: self->notify = static_cast<LV2_Atom_Sequence*>(data); return;
        default: break;
    }
    for (uint32_t c = 0; c < self->channels; ++c) {
        if (port == oeqlv2::audioIn(c)) self->in[c] = static_cast<const float*>(data);
        if (port == oeqlv2::audioOut(c, self->channels)) self->out[c] = static_cast<float*>(data);
    }
}

// A (re)activation starts from rest at the current values, as a CLAP host's start does.
void activate(LV2_Handle h) {
    auto* self = static_cast<Instance*>(h);
    self->core.needsReset.store(true);
    self->core.active.store(true);
}

void deactivate(LV2_Handle h) { static_cast<Instance*>(h)->core.active.store(false); }

// The control ports into the store, each clamped; only a real change counts, so a host
// writing the same values every run does not keep the glides and the idle count busy.
void readControls(Instance& self) {
    for (int id = 0; id < oeq::PARAM_COUNT; ++id) {
        if (!self.control[id]) continue;
        const double v = oeq::clampParam(oeq::STEREO_EDITION, id, *self.control[id]);
        if (v != self.core.values[id].load()) {
            self.core.values[id].store(v);
            self.core.changed.store(true);
        }
    }
}

// The editor's requests: the analyser on or off. Anything else on the port is ignored.
void readMessages(Instance& self) {
    if (!self.requests || !self.canFeed) return;
    LV2_ATOM_SEQUENCE_FOREACH(self.requests, ev) {
        if (!lv2_atom_forge_is_object_type(&self.forge, ev->body.type)) continue;
        const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
        if (obj->body.otype != self.urid.analyser) continue;
        const LV2_Atom* on = nullptr;
        lv2_atom_object_get(obj, self.urid.analyserOn, &on, 0);
        if (!on || on->type != self.forge.Bool || on->size < sizeof(int32_t)) continue;
        const bool want = reinterpret_cast<const LV2_Atom_Bool*>(on)->body != 0;
        // A fresh start: nothing the editor saw before it looked away is sent late.
        if (want && !self.core.feedAnalyser.load() && self.core.feed) self.core.feed->clear();
        self.core.feedAnalyser.store(want);
    }
}

// The run's feed into the notify port, as many messages as it needs and the port's buffer
// holds; the sequence is written (empty at least) on every run, as hosts expect.
void writeFeed(Instance& self) {
    if (!self.notify) return;
    const uint32_t capacity = self.notify->atom.size;
    if (!self.canFeed) {
        // Nothing to say, but the host reads the sequence header all the same.
        if (capacity >= sizeof(LV2_Atom_Sequence_Body)) {
            self.notify->atom.size = sizeof(LV2_Atom_Sequence_Body);
            self.notify->body.unit = self.notify->body.pad = 0;
        }
        return;
    }
    LV2_Atom_Forge& f = self.forge;
    lv2_atom_forge_set_buffer(&f, reinterpret_cast<uint8_t*>(self.notify), capacity);
    LV2_Atom_Forge_Frame seq;
    if (!lv2_atom_forge_sequence_head(&f, &seq, 0)) return;
    oeq::Processor& core = self.core;
    if (core.feedAnalyser.load() && core.feed) {
        for (;;) {
            // Only what fits is taken from the ring; a run longer than the port's buffer
            // holds leaves the rest there for the next run, behind which the ring may
            // overwrite the oldest as a gap.
            const uint32_t fits = oeqlv2::feedFramesFitting(capacity - f.offset);
            const size_t n = fits ? core.feed->read(self.feedIn, self.feedOut, fits < FEED_BLOCK ? fits : FEED_BLOCK) : 0;
            if (n == 0) break;
            // Cannot fail with the size reckoned right; if it does, the sequence ends
            // whole before the message and these samples are lost.
            if (!oeqlv2::forgeFeedMessage(f, self.urid.feed, self.feedIn, self.feedOut, static_cast<uint32_t>(n),
                                          core.sampleRate))
                break;
        }
    }
    lv2_atom_forge_pop(&f, &seq);
}

void run(LV2_Handle h, uint32_t n) {
    auto* self = static_cast<Instance*>(h);
    oeq::DenormalGuard fp;
    readControls(*self);
    readMessages(*self);
    oeq::Processor& core = self->core;
    const uint32_t ch = self->channels;
    bool wired = true;
    for (uint32_t c = 0; c < ch; ++c) wired = wired && self->in[c] && self->out[c];
    if (wired && core.active.load()) {
        oeq::BlockIo io;
        io.inChannels = io.outChannels = ch;
        io.in32 = self->in;
        io.out32 = self->out;
        core.process(io, n);
    } else {
        for (uint32_t c = 0; c < ch; ++c)
            if (self->out[c]) std::memset(self->out[c], 0, sizeof(float) * n);
    }
    if (self->latency) *self->latency = static_cast<float>(core.latency());
    if (self->cpu) *self->cpu = static_cast<float>(core.cpuShare.load());
    if (self->idle) *self->idle = core.idle.load() ? 1.0f : 0.0f;
    writeFeed(*self);
}

void cleanup(LV2_Handle h) { delete static_cast<Instance*>(h); }

const void* extension_data(const char*) { return nullptr; }

const LV2_Descriptor DESCRIPTORS[2] = {
    {oeqlv2::STEREO_URI, instantiate, connect_port, activate, run, deactivate, cleanup, extension_data},
    {oeqlv2::MONO_URI, instantiate, connect_port, activate, run, deactivate, cleanup, extension_data},
};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index < 2 ? &DESCRIPTORS[index] : nullptr;
}
