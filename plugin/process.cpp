// The audio thread's entry: parameter events in, editor records out, then audio.
#include <xmmintrin.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>

#include "plugin/boundary.h"

namespace {

// Flush-to-zero and denormals-are-zero for one call, so decaying filter memories
// reach exact zeros instead of the slow denormal range; the caller's mode comes back.
class DenormalGuard {
public:
    DenormalGuard() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040); }
    ~DenormalGuard() { _mm_setcsr(saved_); }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    unsigned int saved_;
};

clap_event_param_value_t valueEvent(const Plugin::GuiEv& e) {
    clap_event_param_value_t ev{};
    ev.header = {sizeof ev, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    ev.param_id = static_cast<clap_id>(e.id);
    ev.cookie = nullptr;
    ev.note_id = -1;
    ev.port_index = -1;
    ev.channel = -1;
    ev.key = -1;
    ev.value = e.value;
    return ev;
}

clap_event_param_gesture_t gestureEvent(const Plugin::GuiEv& e) {
    clap_event_param_gesture_t ev{};
    const uint16_t type = e.kind == GUI_BEGIN ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
    ev.header = {sizeof ev, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    ev.param_id = static_cast<clap_id>(e.id);
    return ev;
}

}  // namespace

void applyParamEvents(Plugin& p, const clap_input_events_t* in) {
    if (!in || !in->size || !in->get) return;
    const uint32_t n = in->size(in);
    for (uint32_t i = 0; i < n; ++i) {
        const clap_event_header_t* h = in->get(in, i);
        if (!h || h->space_id != CLAP_CORE_EVENT_SPACE_ID || h->type != CLAP_EVENT_PARAM_VALUE) continue;
        // A value event shorter than its struct cannot be read safely.
        if (h->size < sizeof(clap_event_param_value_t)) continue;
        const auto* ev = reinterpret_cast<const clap_event_param_value_t*>(h);
        if (ev->param_id >= PARAM_COUNT) continue;
        // Not sample-accurate: the last value in the list holds for the whole block.
        p.values[ev->param_id].store(clampParam(static_cast<int>(ev->param_id), ev->value));
        p.changed.store(true);
    }
}

void drainGuiEvents(Plugin& p, const clap_output_events_t* out) {
    std::lock_guard<std::mutex> lock(p.evLock);
    if (!out || !out->try_push) {
        p.guiEvents.clear();
        return;
    }
    while (!p.guiEvents.empty()) {
        const Plugin::GuiEv e = p.guiEvents.front();
        p.guiEvents.pop_front();
        // A refused event is lost; the host owns what it accepts.
        if (e.kind == GUI_VALUE) {
            const clap_event_param_value_t ev = valueEvent(e);
            out->try_push(out, &ev.header);
        } else {
            const clap_event_param_gesture_t ev = gestureEvent(e);
            out->try_push(out, &ev.header);
        }
    }
}

// Silence into every channel of one buffer, in whichever precision it carries.
static void zeroBuffer(const clap_audio_buffer_t& out, uint32_t n) {
    for (uint32_t c = 0; c < out.channel_count; ++c) {
        if (out.data32) {
            if (out.data32[c]) std::fill(out.data32[c], out.data32[c] + n, 0.0f);
        } else if (out.data64) {
            if (out.data64[c]) std::fill(out.data64[c], out.data64[c] + n, 0.0);
        }
    }
}

void zeroOut(const clap_process_t* process) {
    if (!process || !process->audio_outputs) return;
    for (uint32_t b = 0; b < process->audio_outputs_count; ++b) zeroBuffer(process->audio_outputs[b], process->frames_count);
}

void activateProcessing(Plugin& p, double rate, uint32_t maxFrames) {
    // The shared half-band kernel is built here, on the main thread, so that the first
    // block does not allocate it on the audio thread.
    oeq::halfband();
    p.sampleRate = rate;
    p.channels[0].prepare(rate);
    p.channels[1].prepare(rate);
    // Some hosts announce an absurd maximum (up to 2^31 frames); reserving that would
    // take gigabytes. Beyond the cap, a block that really is longer grows the buffers.
    const size_t frames = std::min<size_t>(maxFrames, MAX_PREALLOCATED_FRAMES);
    p.bufL.assign(frames + WORK_MARGIN, 0.0f);
    p.bufR.assign(frames + WORK_MARGIN, 0.0f);
}

namespace {

constexpr float INPUT_SILENCE = 1e-6f;
constexpr double OUTPUT_SILENCE = 3e-5;
constexpr double IDLE_SECONDS = 2.0;
constexpr double GAIN_GLIDE_SECONDS = 0.02;

double outputGain(const Plugin& p) { return std::pow(10.0, p.values[P_OUTPUT].load() / 20.0); }

// A plain comparison vectorises where std::fmax becomes a library call per sample;
// a NaN sample is passed over either way.
inline float larger(float a, float b) { return b > a ? b : a; }

// First input/output buffer with usable data, or null.
const clap_audio_buffer_t* firstBuffer(const clap_audio_buffer_t* bufs, uint32_t count) {
    return bufs && count > 0 ? bufs : nullptr;
}

// One glitch upstream (a NaN, an infinity, a double beyond the float range) must not
// poison the filter memories for good: such a sample counts as silence for the filters,
// the dry path and the silence detector alike. The comparison is false for NaN, and the
// select vectorises, so clean blocks pay no branch.
inline float finiteOrSilence(float x) { return std::fabs(x) <= FLT_MAX ? x : 0.0f; }

template <class T>
float peakCopy(T* const* src, uint32_t channels, uint32_t n, float* l, float* r) {
    const T* a = src[0];
    const T* b = channels > 1 ? src[1] : src[0];
    float peak = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        l[i] = finiteOrSilence(static_cast<float>(a[i]));
        r[i] = finiteOrSilence(static_cast<float>(b[i]));
        peak = larger(peak, larger(std::fabs(l[i]), std::fabs(r[i])));
    }
    return peak;
}

// A channel can only carry a finite signal into the float output; a boost of a sample
// near the float limit would overflow, so the gain stage saturates instead.
inline float saturated(double x) { return static_cast<float>(std::min(std::max(x, -double(FLT_MAX)), double(FLT_MAX))); }


void processAudio(Plugin& p, const clap_process_t* process) {
    const clap_audio_buffer_t* in = firstBuffer(process->audio_inputs, process->audio_inputs_count);
    const clap_audio_buffer_t* out = firstBuffer(process->audio_outputs, process->audio_outputs_count);
    if (!p.active.load() || !in || !out) {
        zeroOut(process);
        return;
    }
    const uint32_t n = process->frames_count;
    if (n == 0) return;
    if (p.bufL.size() < n) {
        // Only when the host exceeds the block size it announced at activation.
        p.bufL.assign(static_cast<size_t>(n) + WORK_MARGIN, 0.0f);
        p.bufR.assign(static_cast<size_t>(n) + WORK_MARGIN, 0.0f);
    }
    const bool stereo = in->channel_count > 1 && out->channel_count > 1;

    if (p.changed.exchange(false)) {
        p.setting = p.target();
        p.gainTarget = outputGain(p);
        p.silentSamples = 0;
    }
    if (p.needsReset.exchange(false)) {
        p.setting = p.target();
        p.channels[0].restart(p.setting);
        p.channels[1].restart(p.setting);
        p.gainTarget = outputGain(p);
        p.silentSamples = 0;
        p.gainNow = -1.0;
        p.idle.store(false);
    }

    float* l = p.bufL.data();
    float* r = p.bufR.data();
    float inPeak = 0.0f;
    if (in->channel_count > 0 && in->data32 && in->data32[0] && (in->channel_count < 2 || in->data32[1]))
        inPeak = peakCopy(in->data32, in->channel_count, n, l, r);
    else if (in->channel_count > 0 && in->data64 && in->data64[0] && (in->channel_count < 2 || in->data64[1]))
        inPeak = peakCopy(in->data64, in->channel_count, n, l, r);
    else {
        std::fill(l, l + n, 0.0f);
        std::fill(r, r + n, 0.0f);
    }

    if (p.idle.load() && inPeak >= INPUT_SILENCE) {
        p.idle.store(false);
        p.silentSamples = 0;
    }
    if (p.idle.load()) {
        zeroBuffer(*out, n);
        return;
    }

    const auto t0 = std::chrono::steady_clock::now();
    // The pair runs side by side in vector lanes, and while both channels are in step
    // (restarted together, always fed together) every redesign serves both.
    if (stereo)
        oeq::Channel::processStereo(p.channels[0], p.channels[1], l, r, static_cast<int>(n), p.setting);
    else
        p.channels[0].process(l, static_cast<int>(n), p.setting);
    const auto t1 = std::chrono::steady_clock::now();
    const double load = std::chrono::duration<double>(t1 - t0).count() / (n / p.sampleRate);
    p.cpuShare.store(0.9 * p.cpuShare.load() + 0.1 * load);

    if (p.gainNow < 0.0) p.gainNow = p.gainTarget;
    const double a = std::exp(-1.0 / (GAIN_GLIDE_SECONDS * p.sampleRate));
    double g = p.gainNow;
    float outPeak = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        g += (p.gainTarget - g) * (1.0 - a);
        l[i] = saturated(l[i] * g);
        outPeak = larger(outPeak, std::fabs(l[i]));
        if (stereo) {
            r[i] = saturated(r[i] * g);
            outPeak = larger(outPeak, std::fabs(r[i]));
        }
    }
    p.gainNow = g;

    // A mono block feeds every output channel from the left; so do channels past 2.
    for (uint32_t c = 0; c < out->channel_count; ++c) {
        const float* src = (c == 1 && stereo) ? r : l;
        if (out->data32) {
            if (out->data32[c]) std::copy(src, src + n, out->data32[c]);
        } else if (out->data64) {
            if (double* d = out->data64[c])
                for (uint32_t i = 0; i < n; ++i) d[i] = src[i];
        }
    }

    if (inPeak < INPUT_SILENCE && outPeak < OUTPUT_SILENCE)
        p.silentSamples += n;
    else
        p.silentSamples = 0;
    if (p.silentSamples >= static_cast<int64_t>(IDLE_SECONDS * p.sampleRate) && !p.idle.load()) {
        p.idle.store(true);
        p.cpuShare.store(0.0);
    }
}

}  // namespace

clap_process_status pl_process(const clap_plugin_t* plugin, const clap_process_t* process) {
    DenormalGuard fp;
    Plugin* p = self(plugin);
    if (!p || !process) return CLAP_PROCESS_CONTINUE;
    try {
        applyParamEvents(*p, process->in_events);
        drainGuiEvents(*p, process->out_events);
        processAudio(*p, process);
    } catch (...) {
        zeroOut(process);
    }
    return CLAP_PROCESS_CONTINUE;
}

namespace {

uint32_t g_latency(const clap_plugin_t* plugin) {
    const Plugin* p = self(plugin);
    return p ? static_cast<uint32_t>(p->channels[0].latency()) : 0;
}

}  // namespace

const clap_plugin_latency_t EXT_LATENCY = {g_latency};
