// The LV2 boundary of the processing core: two plug-ins (stereo and mono) whose control
// ports are the sixteen parameters, read once per run and clamped as host events are.
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstring>
#include <new>

#include "core/denormals.h"
#include "core/processor.h"
#include "lv2/ports.h"

namespace {

// LV2 hosts need not announce a block size, so a run is cut into chunks the work buffers
// were sized for at instantiation: the audio thread never grows them.
constexpr uint32_t CHUNK = 4096;

struct Instance {
    oeq::Processor core;
    uint32_t channels = 2;
    const float* control[PARAM_COUNT] = {};
    float* latency = nullptr;
    float* cpu = nullptr;
    float* idle = nullptr;
    const float* in[2] = {};
    float* out[2] = {};
};

LV2_Handle instantiate(const LV2_Descriptor* d, double rate, const char*, const LV2_Feature* const*) {
    if (!(rate > 0.0) || !std::isfinite(rate)) return nullptr;
    auto* self = new (std::nothrow) Instance;
    if (!self) return nullptr;
    self->channels = std::strcmp(d->URI, oeqlv2::MONO_URI) == 0 ? 1 : 2;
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
    if (port < PARAM_COUNT) {
        self->control[port] = static_cast<const float*>(data);
        return;
    }
    switch (port) {
        case oeqlv2::PORT_LATENCY: self->latency = static_cast<float*>(data); return;
        case oeqlv2::PORT_CPU: self->cpu = static_cast<float*>(data); return;
        case oeqlv2::PORT_IDLE: self->idle = static_cast<float*>(data); return;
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
    for (int id = 0; id < PARAM_COUNT; ++id) {
        if (!self.control[id]) continue;
        const double v = clampParam(id, *self.control[id]);
        if (v != self.core.values[id].load()) {
            self.core.values[id].store(v);
            self.core.changed.store(true);
        }
    }
}

void run(LV2_Handle h, uint32_t n) {
    auto* self = static_cast<Instance*>(h);
    oeq::DenormalGuard fp;
    readControls(*self);
    oeq::Processor& core = self->core;
    const uint32_t ch = self->channels;
    bool wired = true;
    for (uint32_t c = 0; c < ch; ++c) wired = wired && self->in[c] && self->out[c];
    if (wired && core.active.load()) {
        for (uint32_t done = 0; done < n; done += CHUNK) {
            const uint32_t k = n - done < CHUNK ? n - done : CHUNK;
            const float* in[2];
            float* out[2];
            for (uint32_t c = 0; c < ch; ++c) {
                in[c] = self->in[c] + done;
                out[c] = self->out[c] + done;
            }
            oeq::BlockIo io;
            io.inChannels = io.outChannels = ch;
            io.in32 = in;
            io.out32 = out;
            core.processBlock(io, k);
        }
    } else {
        for (uint32_t c = 0; c < ch; ++c)
            if (self->out[c]) std::memset(self->out[c], 0, sizeof(float) * n);
    }
    if (self->latency) *self->latency = static_cast<float>(core.latency());
    if (self->cpu) *self->cpu = static_cast<float>(core.cpuShare.load());
    if (self->idle) *self->idle = core.idle.load() ? 1.0f : 0.0f;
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
