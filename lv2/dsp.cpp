// The LV2 boundary of the processing core: one plug-in per edition (stereo, mono, M/S and
// L/R) whose control ports are the edition's parameters, read once per run and clamped as
// host events are. The editor runs in a process or thread of the host's choosing, so the
// analyser's signal reaches it as messages on an atom port, drained from the same rings the
// CLAP editor reads; so do COMPARE's request and the loudness figure it plays at, and the
// phase mode, and the kept A/B setting travels both ways on the same ports; the state extension
// saves that setting and the mode beside the ports. Hosts with a mixer strip get the response
// curves drawn small there.
//
// The phase mode changes while the host runs the plug-in: its engine is made and freed by the
// host's worker (LV2 worker extension), never on the audio thread, and the latency port reports
// the path that plays. A host without a worker gets the mode at its next activation. The
// freewheeling port tells an export, which designs every kernel before the audio it applies to.
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "core/denormals.h"
#include "core/processor.h"
#include "core/state_text.h"
#include "lv2/compare.h"
#include "lv2/feed.h"
#include "lv2/inline_display.h"
#include "lv2/kept_message.h"
#include "lv2/phase.h"
#include "lv2/ports.h"

namespace {

// LV2 hosts need not announce a block size; the core works a longer run in chunks of the
// length its work buffers were sized for at instantiation, so the audio thread never
// grows them.
constexpr uint32_t CHUNK = 4096;
// Samples per direction in one feed message; a longer run sends several.
constexpr uint32_t FEED_BLOCK = 4096;

struct Urids {
    LV2_URID analyser = 0, analyserOn = 0, analyserInput = 0;
    LV2_URID keptState = 0, string = 0;
    oeqlv2::FeedUrids feed;
    oeqlv2::CompareUrids compare;
    oeqlv2::KeptUrids kept;
    oeqlv2::PhaseUrids phase;
};

// What the audio thread asks of the host's worker, and what comes back: an engine made for the
// linear mode, or one to free.
struct WorkMessage {
    enum Kind : uint32_t { MAKE, FREE } kind;
    oeq::LinearPhase* engine;
};

struct Instance {
    explicit Instance(const oeq::Edition& e) : edition(e), ports{e}, core(e), channels(static_cast<uint32_t>(e.channels)) {}
    const oeq::Edition& edition;
    const oeqlv2::PortMap ports;
    oeq::Processor core;
    const uint32_t channels;
    const float* control[oeq::MAX_PARAMS] = {};
    float* latency = nullptr;
    float* cpu = nullptr;
    float* idle = nullptr;
    const float* freeWheeling = nullptr;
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
    // COMPARE's figure as the editor was last sent it, and whether it must be sent anyway.
    double sentChange = std::nan("");
    bool tellChange = false;
    // The kept A/B setting is to be told to the editor at the next run: it asked, or a state
    // brought one.
    std::atomic<bool> tellKept{false};
    // The phase mode. The host's worker, when it offers one; whether an engine is being made
    // there; engines put aside on the audio thread that wait to be freed off it; whether the
    // editor is to be told the mode, and the path it was last told of.
    const LV2_Worker_Schedule* worker = nullptr;
    bool making = false;
    std::unique_ptr<oeq::LinearPhase> toFree[2];
    bool tellPhase = false;
    oeq::Phase toldPlaying = oeq::Phase::Analog;
    // The host's request for a new picture of the curves, when it shows one.
    const LV2_Inline_Display* queueDraw = nullptr;
    oeqlv2::InlineDisplay display;
};

const void* findFeature(const LV2_Feature* const* features, const char* uri) {
    for (int i = 0; features && features[i]; ++i)
        if (features[i]->URI && std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
    return nullptr;
}

LV2_Handle instantiate(const LV2_Descriptor* d, double rate, const char*, const LV2_Feature* const* features) {
    if (!(rate > 0.0) || !std::isfinite(rate)) return nullptr;
    const oeq::Edition* edition = oeqlv2::editionOfUri(d->URI);
    if (!edition) return nullptr;
    auto* self = new (std::nothrow) Instance(*edition);
    if (!self) return nullptr;
    if (const auto* q = static_cast<const LV2_Inline_Display*>(findFeature(features, LV2_INLINEDISPLAY__queue_draw));
        q && q->queue_draw)
        self->queueDraw = q;
    if (const auto* w = static_cast<const LV2_Worker_Schedule*>(findFeature(features, LV2_WORKER__schedule));
        w && w->schedule_work)
        self->worker = w;
    if (const auto* map = static_cast<const LV2_URID_Map*>(findFeature(features, LV2_URID__map)); map && map->map) {
        self->urid.analyser = map->map(map->handle, OEQ_LV2_ANALYSER_URI);
        self->urid.analyserOn = map->map(map->handle, OEQ_LV2_ANALYSER_ON_URI);
        self->urid.analyserInput = map->map(map->handle, OEQ_LV2_ANALYSER_INPUT_URI);
        self->urid.feed = oeqlv2::mapFeedUrids(*map);
        self->urid.compare = oeqlv2::mapCompareUrids(*map);
        self->urid.phase = oeqlv2::mapPhaseUrids(*map);
        self->urid.kept = oeqlv2::mapKeptUrids(*map);
        self->urid.keptState = map->map(map->handle, OEQ_LV2_KEPT_STATE_URI);
        self->urid.string = map->map(map->handle, LV2_ATOM__String);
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
    const oeqlv2::PortMap& p = self->ports;
    if (port < p.latency()) {
        self->control[port] = static_cast<const float*>(data);
        return;
    }
    if (port == p.latency()) self->latency = static_cast<float*>(data);
    if (port == p.cpu()) self->cpu = static_cast<float*>(data);
    if (port == p.idle()) self->idle = static_cast<float*>(data);
    if (port == p.control()) self->requests = static_cast<const LV2_Atom_Sequence*>(data);
    if (port == p.notify()) self->notify = static_cast<LV2_Atom_Sequence*>(data);
    if (port == p.freeWheeling()) self->freeWheeling = static_cast<const float*>(data);
    for (uint32_t c = 0; c < self->channels; ++c) {
        if (port == p.audioIn(c)) self->in[c] = static_cast<const float*>(data);
        if (port == p.audioOut(c)) self->out[c] = static_cast<float*>(data);
    }
}

// The control ports into the store, each clamped; only a real change counts, so a host
// writing the same values every run does not keep the glides, the idle count and the
// host's redrawing of the curves busy. True when a value changed.
bool readControls(Instance& self) {
    bool any = false;
    for (int id = 0; id < self.edition.paramCount; ++id) {
        if (!self.control[id]) continue;
        const double v = oeq::clampParam(self.edition, id, *self.control[id]);
        if (v != self.core.values[id].load()) {
            self.core.values[id].store(v);
            any = true;
        }
    }
    if (any) self.core.changed.store(true);
    return any;
}

// Outside the audio thread's functions (activation, restore): the engines waiting to be freed
// go, and the path becomes the chosen mode's at once.
void settlePhase(Instance& self) {
    for (auto& e : self.toFree) e.reset();
    self.core.takeRetired().reset();
    if (self.core.phase.load() != self.core.playing() || self.core.switching()) self.core.settlePhase();
}

// A (re)activation starts from rest at the current values, as a CLAP host's start does, in the
// mode chosen. The ports a host has set by now go into the store first, so that the engine's
// first kernels are of the setting that is to play.
void activate(LV2_Handle h) {
    auto* self = static_cast<Instance*>(h);
    readControls(*self);
    // A host may drop a worker's answer across a deactivation; one that still comes is put
    // aside, as any answer that comes too late is.
    self->making = false;
    try {
        settlePhase(*self);
    } catch (...) {
        // No memory for the engine: the channels play, and the mode waits for another try.
        self->core.phase.store(oeq::Phase::Analog);
        self->core.settlePhase();
    }
    self->core.needsReset.store(true);
    self->core.active.store(true);
}

void deactivate(LV2_Handle h) { static_cast<Instance*>(h)->core.active.store(false); }

// A property that is there, an atom:Bool whole, and true.
bool isTrue(const LV2_Atom_Forge& forge, const LV2_Atom* a) {
    return a && a->type == forge.Bool && a->size >= sizeof(int32_t) &&
           reinterpret_cast<const LV2_Atom_Bool*>(a)->body != 0;
}

// COMPARE and the meters as the editor asks; the figure goes to it after every request, so
// that an editor opened later hears it without waiting for a change.
void followCompareRequest(Instance& self, const LV2_Atom_Event& ev) {
    oeqlv2::CompareRequest r;
    if (!oeqlv2::readCompareRequest(self.urid.compare, &ev.body, sizeof(LV2_Atom) + ev.body.size, r)) return;
    self.core.compare.store(r.compare);
    self.core.measureLoudness.store(r.measure);
    self.tellChange = true;
}

// The mode as the editor asks; the notice goes to it after every request.
void followPhaseRequest(Instance& self, const LV2_Atom_Event& ev) {
    oeqlv2::PhaseRequest r;
    if (!oeqlv2::readPhaseRequest(self.urid.phase, &ev.body, sizeof(LV2_Atom) + ev.body.size, r)) return;
    if (r.set) self.core.phase.store(r.phase);
    self.tellPhase = true;
}

// The editor's requests: the analyser on or off, and whether a two-set edition sends its
// input's halves; COMPARE; the kept A/B setting, or a question for it; the phase mode. Anything
// else on the port is ignored.
void readMessages(Instance& self) {
    if (!self.requests || !self.canFeed) return;
    oeq::Processor& core = self.core;
    LV2_ATOM_SEQUENCE_FOREACH(self.requests, ev) {
        if (!lv2_atom_forge_is_object_type(&self.forge, ev->body.type)) continue;
        const uint32_t bytes = static_cast<uint32_t>(sizeof(LV2_Atom)) + ev->body.size;
        oeq::KeptSetting kept;
        if (oeqlv2::readKeptMessage(self.urid.kept, &ev->body, bytes, self.edition, kept)) {
            core.kept.store(kept);
            continue;
        }
        if (oeqlv2::isKeptAsk(self.urid.kept, &ev->body, bytes)) {
            self.tellKept.store(true);
            continue;
        }
        const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
        if (obj->body.otype == self.urid.compare.request) {
            followCompareRequest(self, *ev);
            continue;
        }
        if (obj->body.otype == self.urid.phase.request) {
            followPhaseRequest(self, *ev);
            continue;
        }
        if (obj->body.otype != self.urid.analyser) continue;
        const LV2_Atom *on = nullptr, *input = nullptr;
        lv2_atom_object_get(obj, self.urid.analyserOn, &on, self.urid.analyserInput, &input, 0);
        if (!on || on->type != self.forge.Bool || on->size < sizeof(int32_t)) continue;
        const bool want = isTrue(self.forge, on);
        // A fresh start: nothing the editor saw before it looked away is sent late.
        if (want && !core.feedAnalyser.load() && core.feed) core.feed->clear();
        core.feedAnalyser.store(want);
        // Without the property, as an older editor asks: the output's halves. The ring is
        // read on this thread too, so dropping it here leaves only pairs of the kind the
        // messages will say they are.
        const bool halves = isTrue(self.forge, input);
        if (halves != core.feedInputHalves.load()) {
            core.feedInputHalves.store(halves);
            if (core.feed) core.feed->clear();
        }
    }
}

// COMPARE's figure while the meters run, when it changed or a request asks for it; it goes
// before the feed, which takes whatever room is left. NaN is a figure too: the meters
// cannot tell.
void writeLoudness(Instance& self) {
    if (!self.core.measureLoudness.load()) return;
    const double v = self.core.loudnessChange();
    const bool same = std::isnan(v) ? std::isnan(self.sentChange) : v == self.sentChange;
    if (same && !self.tellChange) return;
    if (!oeqlv2::forgeLoudnessMessage(self.forge, self.urid.compare, v)) return;
    self.sentChange = v;
    self.tellChange = false;
}

// The phase mode's notice when asked for, or when the path that plays has changed: the editor
// shows the latency while the mode is linear.
void writePhase(Instance& self) {
    const oeq::Phase playing = self.core.playing();
    if (!self.tellPhase && playing == self.toldPlaying) return;
    oeqlv2::PhaseNotice n;
    n.phase = self.core.phase.load();
    n.playing = playing;
    n.latency = oeq::latencyOf(oeq::Phase::Linear, self.core.sampleRate) / self.core.sampleRate;
    if (!oeqlv2::forgePhaseNotice(self.forge, self.urid.phase, n)) return;
    self.tellPhase = false;
    self.toldPlaying = playing;
}

// The run's messages into the notify port: the phase mode's notice and COMPARE's figure when
// there is one to send, then
// the feed, as many messages as it needs and the port's buffer holds; the sequence is written
// (empty at least) on every run, as hosts expect.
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
    writePhase(self);
    writeLoudness(self);
    oeq::Processor& core = self.core;
    // The kept setting first: it is small, and an editor that waits for it shows no A/B.
    if (self.tellKept.load()) {
        oeq::KeptSetting kept = core.kept.load();
        oeq::resolveKept(self.edition, kept, core.values);
        if (oeqlv2::forgeKeptMessage(f, self.urid.kept, self.edition, kept, true)) self.tellKept.store(false);
    }
    // What the processing put in the ring since readMessages last dropped it.
    const bool inputHalves = self.edition.sets == 2 && core.feedInputHalves.load();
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
                                          core.sampleRate, inputHalves))
                break;
        }
    }
    lv2_atom_forge_pop(&f, &seq);
}

// Audio thread: what the worker is to free, from the slots.
void scheduleFrees(Instance& self) {
    if (!self.worker) return;
    for (auto& e : self.toFree) {
        if (!e) continue;
        const WorkMessage m{WorkMessage::FREE, e.get()};
        if (self.worker->schedule_work(self.worker->handle, sizeof m, &m) == LV2_WORKER_SUCCESS) e.release();
    }
}

// Audio thread: an engine to be freed into a free slot; false when both are taken.
bool putAside(Instance& self, std::unique_ptr<oeq::LinearPhase>& engine) {
    for (auto& e : self.toFree)
        if (!e) {
            e = std::move(engine);
            return true;
        }
    return false;
}

// Audio thread: the path toward the chosen mode. The linear engine is made by the worker; the
// channels are always at hand. One change at a time: a request waits for the one under way.
void followPhase(Instance& self) {
    oeq::Processor& core = self.core;
    if (!self.worker || self.making || core.switching() || self.toFree[0] || self.toFree[1]) return;
    const oeq::Phase want = core.phase.load();
    if (want == core.playing()) return;
    if (want == oeq::Phase::Analog) {
        std::unique_ptr<oeq::LinearPhase> none;
        core.switchPath(none);
        return;
    }
    const WorkMessage m{WorkMessage::MAKE, nullptr};
    self.making = self.worker->schedule_work(self.worker->handle, sizeof m, &m) == LV2_WORKER_SUCCESS;
}

void run(LV2_Handle h, uint32_t n) {
    auto* self = static_cast<Instance*>(h);
    oeq::DenormalGuard fp;
    // Read every run: an export may start and stop at any block.
    self->core.offline.store(self->freeWheeling && *self->freeWheeling > 0.5f);
    // The picture is painted on the host's thread when it asks for it; the audio thread
    // only says that it is out of date.
    if (readControls(*self) && self->queueDraw) self->queueDraw->queue_draw(self->queueDraw->handle);
    readMessages(*self);
    followPhase(*self);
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
    // A finished change's engine goes to the worker, once there is a place to keep it; until
    // then the core keeps it, and no other change starts.
    if (!self->toFree[0] || !self->toFree[1]) {
        std::unique_ptr<oeq::LinearPhase> old = core.takeRetired();
        if (old) putAside(*self, old);
    }
    scheduleFrees(*self);
    if (self->latency) *self->latency = static_cast<float>(core.latency());
    if (self->cpu) *self->cpu = static_cast<float>(core.cpuShare.load());
    if (self->idle) *self->idle = core.idle.load() ? 1.0f : 0.0f;
    writeFeed(*self);
}

void cleanup(LV2_Handle h) { delete static_cast<Instance*>(h); }

// Any time from instantiation to cleanup, on a thread that is not the audio thread: the
// store's values are atomics, and the picture is the instance's own.
LV2_Inline_Display_Image_Surface* render(LV2_Handle h, uint32_t w, uint32_t height) {
    auto* self = static_cast<Instance*>(h);
    try {
        return self->display.render(self->core, w, height);
    } catch (...) {
        return nullptr;  // the curves' storage could not be had: no picture this time
    }
}

const LV2_Inline_Display_Interface INLINE_DISPLAY = {render};

// The host's worker thread (or, while it freewheels, perhaps the audio thread itself, which an
// export allows): makes the linear engine for the setting of now, or frees one.
LV2_Worker_Status work(LV2_Handle h, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                       uint32_t size, const void* data) {
    auto* self = static_cast<Instance*>(h);
    WorkMessage m;
    if (!data || size != sizeof m) return LV2_WORKER_ERR_UNKNOWN;
    std::memcpy(&m, data, sizeof m);
    if (m.kind == WorkMessage::FREE) {
        delete m.engine;
        return LV2_WORKER_SUCCESS;
    }
    std::unique_ptr<oeq::LinearPhase> engine;
    try {
        engine = self->core.makeLinear();
    } catch (...) {
        // No memory for it: the answer says so, and the mode stays where it plays.
    }
    const WorkMessage answer{WorkMessage::MAKE, engine.get()};
    if (respond(handle, sizeof answer, &answer) != LV2_WORKER_SUCCESS) return LV2_WORKER_ERR_NO_SPACE;
    engine.release();  // the audio thread has it now
    return LV2_WORKER_SUCCESS;
}

// Audio thread: the made engine plays, faded in, if the mode is still the linear one; else it
// goes back to be freed.
LV2_Worker_Status workResponse(LV2_Handle h, uint32_t size, const void* data) {
    auto* self = static_cast<Instance*>(h);
    WorkMessage m;
    if (!data || size != sizeof m) return LV2_WORKER_ERR_UNKNOWN;
    std::memcpy(&m, data, sizeof m);
    self->making = false;
    std::unique_ptr<oeq::LinearPhase> engine(m.engine);
    if (!engine) {
        // The worker could not make one: the mode falls back to what plays, and the editor is told.
        self->core.phase.store(self->core.playing());
        self->tellPhase = true;
        return LV2_WORKER_SUCCESS;
    }
    oeq::Processor& core = self->core;
    if (core.phase.load() == oeq::Phase::Linear && core.playing() == oeq::Phase::Analog && core.switchPath(engine))
        return LV2_WORKER_SUCCESS;
    // Unwanted by now. The worker is asked only while both slots are empty and no change runs,
    // and nothing fills them until its answer, so this finds one (two answers at most, should a
    // host deliver one across a reactivation).
    putAside(*self, engine);
    return LV2_WORKER_SUCCESS;
}

const LV2_Worker_Interface WORKER = {work, workResponse, nullptr};

// The ports are the heard setting, which the host saves as it saves any plug-in's ports; the
// state adds the phase mode, and the kept A/B setting as its lines only while it differs, so
// that a state of one setting holds no more of it than it always did. Called beside the runs:
// both are read whole through their atomics.
LV2_State_Status save(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const*) {
    auto* self = static_cast<Instance*>(h);
    if (!self->canFeed || !store) return LV2_STATE_SUCCESS;  // no URIDs: nothing to name them by
    oeq::Processor& core = self->core;
    const LV2_State_Status phase = oeqlv2::savePhase(self->urid.phase, store, handle, core.phase.load());
    if (phase != LV2_STATE_SUCCESS) return phase;
    const oeq::KeptSetting kept = core.kept.load();
    if (oeq::keptIsHeard(self->edition, kept, core.values)) return LV2_STATE_SUCCESS;
    char text[oeq::STATE_BUFFER];
    const size_t n = oeq::formatKept(self->edition, kept, text, sizeof text);
    return store(handle, self->urid.keptState, text, n + 1, self->urid.string, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

// The phase mode a restored state holds. One without it (a preset, which holds the controls
// only, or one of an older version) leaves the mode as it is. Before activation the mode waits
// for it; while the host runs the plug-in, the change fades as the editor's does.
LV2_State_Status restorePhase(Instance& self, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    oeq::Phase phase = self.core.phase.load();
    if (!oeqlv2::restorePhase(self.urid.phase, retrieve, handle, phase)) return LV2_STATE_SUCCESS;
    oeq::Processor& core = self.core;
    core.phase.store(phase);
    self.tellPhase = true;
    if (!core.active.load() || (phase == core.playing() && !core.switching())) return LV2_STATE_SUCCESS;
    try {
        std::unique_ptr<oeq::LinearPhase> engine;
        if (phase == oeq::Phase::Linear) engine = core.makeLinear();
        if (!core.switchPath(engine)) {
            engine.reset();
            settlePhase(self);
        }
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;  // no memory for the engine: the mode waits for the next activation
    }
    return LV2_STATE_SUCCESS;
}

// Not beside a run. A state without the kept setting (one of an older version, one with
// A = B, or a preset) is A = B.
LV2_State_Status restore(LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t,
                         const LV2_Feature* const*) {
    auto* self = static_cast<Instance*>(h);
    if (!self->canFeed || !retrieve) return LV2_STATE_SUCCESS;
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const void* value = retrieve(handle, self->urid.keptState, &size, &type, &flags);
    oeq::KeptSetting kept;  // A = B, A heard
    const char* text = static_cast<const char*>(value);
    if (value && type == self->urid.string) oeq::parseKept(self->edition, text, strnlen(text, size), kept);
    self->core.kept.store(kept);
    self->tellKept.store(true);
    return restorePhase(*self, retrieve, handle);
}

const LV2_State_Interface STATE = {save, restore};

const void* extension_data(const char* uri) {
    if (!uri) return nullptr;
    if (std::strcmp(uri, LV2_INLINEDISPLAY__interface) == 0) return &INLINE_DISPLAY;
    if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &WORKER;
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return &STATE;
    return nullptr;
}

// Every plug-in is the same functions; instantiate finds the edition by the URI.
constexpr LV2_Descriptor descriptor(const char* uri) {
    return {uri, instantiate, connect_port, activate, run, deactivate, cleanup, extension_data};
}

// In the order of oeqlv2::PLUGIN_URIS.
static_assert(oeq::EDITION_COUNT == 4, "one descriptor per edition");
const LV2_Descriptor DESCRIPTORS[oeq::EDITION_COUNT] = {
    descriptor(oeqlv2::PLUGIN_URIS[0]), descriptor(oeqlv2::PLUGIN_URIS[1]),
    descriptor(oeqlv2::PLUGIN_URIS[2]), descriptor(oeqlv2::PLUGIN_URIS[3]),
};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index < oeq::EDITION_COUNT ? &DESCRIPTORS[index] : nullptr;
}
