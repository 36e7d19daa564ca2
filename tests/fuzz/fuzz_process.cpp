// One instance driven through a legal host call sequence decoded from the input:
// optional port configuration, activation at an odd or common rate with a random
// maximum block size, start, then process calls with random block lengths (also past
// the announced maximum), odd buffer layouts in either precision, and event lists with
// odd sizes, spaces, types, ids and values, mixed with reset, stop/start, re-activation,
// flush, state save/load, editor edits and a jump to the edge of the idle delay.
//
// Checks after every call: the status is CONTINUE; every output sample is finite, whatever
// the input held (NaN, infinities, the largest floats, huge doubles); every output channel the call
// must write was written (outputs start filled with a marker NaN); the input was not
// touched; the output events are well-formed editor records; the store is in range;
// the latency matches the activation rate.
#include <fuzzer/FuzzedDataProvider.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "host/events.h"
#include "host/streams.h"
#include "plugin/editor_queue.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

const double RATES[] = {8000, 11025, 22050, 44100, 48000, 79999, 80000, 96000, 192000, 384000};
// Frames processed per input at most, so that one run stays well under a millisecond.
constexpr uint32_t FRAME_BUDGET = 256;
constexpr int MAX_STEPS = 16;
// Input levels, up to the float limit and past it (double buffers): the largest boost
// (+20 dB in a band, +24 dB at the output) must saturate, never overflow.
const double LEVELS[] = {0, 1e-9, 1e-6, 1e-5, 1e-3, 0.1, 0.5, 1, 2, 10, 1e3, 1e6, 1e30, FLT_MAX, 1e300};
// What a glitching upstream plug-in puts into a block now and then.
const double BAD_SAMPLES[] = {NaN, INF, -INF, 1e300, -FLT_MAX};
const double EVENT_VALUES[] = {NaN, INF, -INF, 1e300, -1e300, std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::denorm_min(), -0.0, 0.5, 1, 2.5, 3, 100, -100};

// Marker for "never written": NaNs with a payload that no arithmetic produces.
float marker32() {
    const uint32_t b = 0x7fe5a5a5u;
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}
double marker64() {
    const uint64_t b = 0x7ffca5a5a5a5a5a5ull;
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}
bool isMarker(float x) {
    const float m = marker32();
    return std::memcmp(&x, &m, sizeof x) == 0;
}
bool isMarker(double x) {
    const double m = marker64();
    return std::memcmp(&x, &m, sizeof x) == 0;
}

// An input event list that may also answer null for an index, as a careless host might.
struct EventList {
    std::vector<std::vector<uint64_t>> events;
    int nullAt = -1;
    bool noCallbacks = false;
    clap_input_events_t list{this, size, get};

    static uint32_t size(const clap_input_events_t* l) {
        return static_cast<uint32_t>(static_cast<const EventList*>(l->ctx)->events.size());
    }
    static const clap_event_header_t* get(const clap_input_events_t* l, uint32_t i) {
        const auto* self = static_cast<const EventList*>(l->ctx);
        if (i >= self->events.size() || static_cast<int>(i) == self->nullAt) return nullptr;
        return reinterpret_cast<const clap_event_header_t*>(self->events[i].data());
    }
    const clap_input_events_t* ptr() {
        if (noCallbacks) {
            list.size = nullptr;
            list.get = nullptr;
        }
        return &list;
    }
};

// A buffer of one port in host memory: per-channel storage of exactly the block length,
// so that ASan sees any access past it.
struct Port {
    std::vector<std::unique_ptr<float[]>> s32;
    std::vector<std::unique_ptr<double[]>> s64;
    std::vector<float*> p32;
    std::vector<double*> p64;
    clap_audio_buffer_t buf{};
};

template <class T>
FUZZ_NO_COVERAGE void fill(T* x, uint32_t n, T v) {
    for (uint32_t i = 0; i < n; ++i) x[i] = v;
}

// One channel of a test signal at one level: DC, alternating, noise or a lone impulse,
// optionally with a run of bad samples from `badAt` on (in odd channels only, when `oneSide`).
FUZZ_NO_COVERAGE void signal(float* x32, double* x64, uint32_t n, double level, int shape, uint32_t seed,
                             double bad, uint32_t badAt, uint32_t badRun, bool oneSide, uint32_t channel) {
    for (uint32_t i = 0; i < n; ++i) {
        double x = level;
        if (shape == 1) x = (i & 1) ? -level : level;
        if (shape == 2) {
            seed = seed * 1664525u + 1013904223u;
            x = level * (static_cast<double>(seed >> 8) / 8388608.0 - 1.0);
        }
        if (shape == 3) x = i == 0 ? level : 0.0;
        if (i >= badAt && i - badAt < badRun && (!oneSide || (channel & 1))) x = bad;
        if (x32) x32[i] = static_cast<float>(x);
        if (x64) x64[i] = x;
    }
}

// Every sample finite or, where the call need not write, the marker.
template <class T>
FUZZ_NO_COVERAGE bool outputOk(const T* x, uint32_t n, bool mustWrite) {
    for (uint32_t i = 0; i < n; ++i) {
        if (isMarker(x[i])) {
            if (mustWrite) return false;
        } else if (!std::isfinite(x[i])) {
            return false;
        }
    }
    return true;
}

class Driver {
public:
    explicit Driver(FuzzedDataProvider& fdp) : fdp_(fdp), inst_(fuzz::host()) {
        params_ = fuzz::ext<clap_plugin_params_t>(inst_, CLAP_EXT_PARAMS);
        state_ = fuzz::ext<clap_plugin_state_t>(inst_, CLAP_EXT_STATE);
        ports_ = fuzz::ext<clap_plugin_audio_ports_t>(inst_, CLAP_EXT_AUDIO_PORTS);
        cap_ = fuzz::ext<clap_plugin_configurable_audio_ports_t>(inst_, CLAP_EXT_CONFIGURABLE_AUDIO_PORTS);
        latency_ = fuzz::ext<clap_plugin_latency_t>(inst_, CLAP_EXT_LATENCY);
    }

    ~Driver() { stop(); }

    void run() {
        if (fdp_.ConsumeBool()) configurePorts();
        activate();
        start();
        for (int step = 0; step < MAX_STEPS && fdp_.remaining_bytes() > 0 && budget_ > 0; ++step) {
            switch (fdp_.ConsumeIntegralInRange<int>(0, 15)) {
            case 0: reset(); break;
            case 1: processing_ ? stop() : start(); break;
            case 2: reactivate(); break;
            case 3: flush(); break;
            case 4: saveLoad(); break;
            case 5: loadText(); break;
            case 6: editor(); break;
            case 7: nearIdle(); break;
            default: process(); break;
            }
            checkStore();
        }
    }

private:
    bool oneIn(int k) { return fdp_.ConsumeIntegralInRange<int>(0, k - 1) == 0; }

    void configurePorts() {
        clap_audio_port_configuration_request_t req[3];
        static const char* const TYPES[] = {nullptr, CLAP_PORT_MONO, CLAP_PORT_STEREO, "surround"};
        const uint32_t count = fdp_.ConsumeIntegralInRange<uint32_t>(0, 3);
        int32_t want[2] = {inst_.rec->inChannels.load(), inst_.rec->outChannels.load()};
        for (uint32_t i = 0; i < count; ++i) {
            req[i].is_input = fdp_.ConsumeBool();
            req[i].port_index = fdp_.ConsumeIntegralInRange<uint32_t>(0, 8) == 8 ? 1 : 0;
            req[i].channel_count = fdp_.ConsumeIntegralInRange<uint32_t>(0, 3);
            req[i].port_type = TYPES[fdp_.ConsumeIntegralInRange<int>(0, 3)];
            req[i].port_details = nullptr;
        }
        const bool can = cap_->can_apply_configuration(inst_.plugin, req, count);
        const bool applied = cap_->apply_configuration(inst_.plugin, req, count);
        FUZZ_CHECK(can == applied);
        if (applied)
            for (uint32_t i = 0; i < count; ++i)
                want[req[i].is_input ? 0 : 1] = static_cast<int32_t>(req[i].channel_count);
        for (int dir = 0; dir < 2; ++dir) {
            clap_audio_port_info_t info;
            FUZZ_CHECK(ports_->get(inst_.plugin, 0, dir == 0, &info));
            FUZZ_CHECK(info.channel_count == static_cast<uint32_t>(want[dir]));
            FUZZ_CHECK(info.channel_count == 1 || info.channel_count == 2);
        }
    }

    void activate() {
        const double rate = fdp_.PickValueInArray(RATES);
        // Mostly the sizes hosts use; any size now and then.
        static const uint32_t SIZES[] = {1, 2, 3, 16, 31, 64, 100, 128, 256, 512, 1024};
        maxFrames_ = oneIn(8) ? fdp_.ConsumeIntegralInRange<uint32_t>(1, 8192) : fdp_.PickValueInArray(SIZES);
        FUZZ_CHECK(inst_.plugin->activate(inst_.plugin, rate, 1, maxFrames_));
        FUZZ_CHECK(latency_->get(inst_.plugin) == (rate < 80000.0 ? 63u : 0u));
    }
    void deactivate() {
        stop();
        inst_.plugin->deactivate(inst_.plugin);
    }
    void start() {
        FUZZ_CHECK(inst_.plugin->start_processing(inst_.plugin));
        processing_ = true;
    }
    void stop() {
        if (processing_) inst_.plugin->stop_processing(inst_.plugin);
        processing_ = false;
    }

    void reset() {
        inst_.plugin->reset(inst_.plugin);
    }
    void reactivate() {
        deactivate();
        if (fdp_.ConsumeBool()) configurePorts();
        activate();
        start();
    }

    // --- events ---

    uint32_t paramId() {
        switch (fdp_.ConsumeIntegralInRange<int>(0, 7)) {
        case 0: return 16;
        case 1: return CLAP_INVALID_ID;
        case 2: return fdp_.ConsumeIntegral<uint32_t>();
        default: return fdp_.ConsumeIntegralInRange<uint32_t>(0, oeq::PARAM_COUNT - 1);
        }
    }
    double value(uint32_t id) {
        if (fdp_.ConsumeBool()) return fdp_.PickValueInArray(EVENT_VALUES);
        const double lo = id < oeq::PARAM_COUNT ? oeq::PD[id].min - 1 : -10;
        const double hi = id < oeq::PARAM_COUNT ? oeq::PD[id].max + 1 : 10;
        return lo + (hi - lo) * fdp_.ConsumeProbability<double>();
    }

    void fillEvents(EventList& list) {
        const uint32_t n = fdp_.ConsumeIntegralInRange<uint32_t>(0, 6);
        for (uint32_t i = 0; i < n; ++i) {
            alignas(8) unsigned char bytes[160] = {};
            clap_event_param_value_t ev{};
            const int kind = fdp_.ConsumeIntegralInRange<int>(0, 7);
            uint16_t type = CLAP_EVENT_PARAM_VALUE;
            uint32_t size = sizeof(clap_event_param_value_t);
            if (kind == 5) type = CLAP_EVENT_PARAM_MOD;
            if (kind == 6) {
                type = fdp_.ConsumeBool() ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
                size = sizeof(clap_event_param_gesture_t);
            }
            if (kind == 7) type = fdp_.ConsumeIntegralInRange<uint16_t>(0, 20);
            ev.param_id = paramId();
            ev.value = value(ev.param_id);
            ev.note_id = -1;
            ev.port_index = ev.channel = ev.key = -1;
            uint16_t space = CLAP_CORE_EVENT_SPACE_ID;
            if (oneIn(8)) space = fdp_.ConsumeIntegral<uint16_t>();
            // A wrong size is always backed by that many bytes: the list stays readable.
            if (oneIn(8)) size = fdp_.ConsumeIntegralInRange<uint32_t>(0, sizeof bytes);
            ev.header = {size, fdp_.ConsumeIntegral<uint32_t>(), space, type, fdp_.ConsumeIntegral<uint32_t>() & 3u};
            std::memcpy(bytes, &ev, sizeof ev);
            const size_t stored = size < sizeof(clap_event_header_t) ? sizeof(clap_event_header_t) : size;
            std::vector<uint64_t> words((stored + 7) / 8, 0);
            std::memcpy(words.data(), bytes, stored);
            list.events.push_back(std::move(words));
        }
        if (n > 0 && oneIn(16)) list.nullAt = fdp_.ConsumeIntegralInRange<int>(0, n - 1);
        if (oneIn(32)) list.noCallbacks = true;
    }

    // What reaches the host from the editor queue: value, begin and end records only.
    static void checkOutEvents(const oeqhost::OutputEvents& out) {
        for (const auto& r : out.records()) {
            FUZZ_CHECK(r.space == CLAP_CORE_EVENT_SPACE_ID);
            FUZZ_CHECK(r.param < oeq::PARAM_COUNT);
            if (r.type == CLAP_EVENT_PARAM_VALUE) {
                FUZZ_CHECK(r.size == sizeof(clap_event_param_value_t));
                FUZZ_CHECK(fuzz::inRange(static_cast<int>(r.param), r.value));
            } else {
                FUZZ_CHECK(r.type == CLAP_EVENT_PARAM_GESTURE_BEGIN || r.type == CLAP_EVENT_PARAM_GESTURE_END);
                FUZZ_CHECK(r.size == sizeof(clap_event_param_gesture_t));
            }
        }
    }

    // Null, a list without try_push, or a list that takes a few or all events.
    const clap_output_events_t* outList(oeqhost::OutputEvents& out, clap_output_events_t& noPush) {
        switch (fdp_.ConsumeIntegralInRange<int>(0, 7)) {
        case 0: return nullptr;
        case 1: return &noPush;
        case 2: out.setCapacity(fdp_.ConsumeIntegralInRange<size_t>(0, 4)); return out.list();
        default: return out.list();
        }
    }

    void flush() {
        EventList in;
        fillEvents(in);
        oeqhost::OutputEvents out;
        clap_output_events_t noPush{nullptr, nullptr};
        const clap_input_events_t* inPtr = oneIn(8) ? nullptr : in.ptr();
        params_->flush(inst_.plugin, inPtr, outList(out, noPush));
        checkOutEvents(out);
    }

    // --- state and editor ---

    void saveLoad() {
        oeqhost::OStream out;
        FUZZ_CHECK(state_->save(inst_.plugin, out.stream()));
        double before[oeq::PARAM_COUNT];
        for (int id = 0; id < oeq::PARAM_COUNT; ++id) before[id] = inst_.rec->core.values[id].load();
        oeqhost::IStream in(out.data, fdp_.ConsumeIntegralInRange<size_t>(1, 300));
        FUZZ_CHECK(state_->load(inst_.plugin, in.stream()));
        for (int id = 0; id < oeq::PARAM_COUNT; ++id) {
            const double v = inst_.rec->core.values[id].load();
            FUZZ_CHECK(std::memcmp(&v, &before[id], sizeof v) == 0);
        }
    }
    void loadText() {
        oeqhost::IStream in(fdp_.ConsumeRandomLengthString(200));
        FUZZ_CHECK(state_->load(inst_.plugin, in.stream()));
    }

    void editor() {
        const int id = fdp_.ConsumeIntegralInRange<int>(-1, oeq::PARAM_COUNT);
        switch (fdp_.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: editorGesture(*inst_.rec, id, true); break;
        case 1: editorGesture(*inst_.rec, id, false); break;
        case 2: editorEndOpenGesture(*inst_.rec); break;
        default: editorSetParam(*inst_.rec, id, value(id < 0 ? 0u : static_cast<uint32_t>(id))); break;
        }
    }

    // Two seconds of silence take too many frames to reach by processing; the counter is
    // moved to just short of the idle delay instead, as that many silent blocks would.
    void nearIdle() {
        const int64_t delay = static_cast<int64_t>(2.0 * inst_.rec->core.sampleRate);
        const int64_t target = delay - fdp_.ConsumeIntegralInRange<int64_t>(0, 256);
        if (inst_.rec->core.silentSamples < target) inst_.rec->core.silentSamples = target;
    }

    void checkStore() {
        for (int id = 0; id < oeq::PARAM_COUNT; ++id) FUZZ_CHECK(fuzz::inRange(id, inst_.rec->core.values[id].load()));
    }

    // --- audio ---

    // Layout of one port: channel count, precision and missing channel pointers.
    void makePort(Port& port, uint32_t frames, bool isOutput) {
        const uint32_t channels = oneIn(8) ? 0 : fdp_.ConsumeIntegralInRange<uint32_t>(1, 3);
        const int precision = fdp_.ConsumeIntegralInRange<int>(0, 9);  // 0-5 single, 6-7 double, 8 both, 9 none
        const bool with32 = precision <= 5 || precision == 8;
        const bool with64 = precision == 6 || precision == 7 || precision == 8;
        const bool holes = oneIn(16);
        port.p32.assign(channels, nullptr);
        port.p64.assign(channels, nullptr);
        for (uint32_t c = 0; c < channels; ++c) {
            if (with32) {
                port.s32.emplace_back(new float[frames]);
                fill(port.s32.back().get(), frames, isOutput ? marker32() : 0.0f);
            }
            if (with64) {
                port.s64.emplace_back(new double[frames]);
                fill(port.s64.back().get(), frames, isOutput ? marker64() : 0.0);
            }
            const bool hole = holes && fdp_.ConsumeBool();
            if (with32 && !hole) port.p32[c] = port.s32[c].get();
            if (with64 && !hole) port.p64[c] = port.s64[c].get();
        }
        port.buf.data32 = with32 ? port.p32.data() : nullptr;
        port.buf.data64 = with64 ? port.p64.data() : nullptr;
        port.buf.channel_count = channels;
        port.buf.latency = 0;
        port.buf.constant_mask = 0;
    }

    // Now and then a run of bad samples; the output must stay finite all the same.
    void fillInput(Port& port, uint32_t frames) {
        const double level = fdp_.PickValueInArray(LEVELS);
        const int shape = fdp_.ConsumeIntegralInRange<int>(0, 3);
        const uint32_t seed = fdp_.ConsumeIntegral<uint32_t>() | 1u;
        const bool bad = oneIn(8);
        const double badValue = bad ? fdp_.PickValueInArray(BAD_SAMPLES) : 0.0;
        const uint32_t badAt = bad ? fdp_.ConsumeIntegralInRange<uint32_t>(0, frames) : frames;
        const uint32_t badRun = bad ? fdp_.ConsumeIntegralInRange<uint32_t>(1, 64) : 0;
        const bool oneSide = bad && fdp_.ConsumeBool();
        for (uint32_t c = 0; c < port.buf.channel_count; ++c)
            signal(c < port.s32.size() ? port.s32[c].get() : nullptr, c < port.s64.size() ? port.s64[c].get() : nullptr,
                   frames, level, shape, seed, badValue, badAt, badRun, oneSide, c);
    }

    uint32_t frameCount() {
        uint32_t n = 0;
        switch (fdp_.ConsumeIntegralInRange<int>(0, 7)) {
        case 0: n = 0; break;
        case 1: n = fdp_.ConsumeIntegralInRange<uint32_t>(maxFrames_ + 1, 3 * maxFrames_); break;
        case 2: n = maxFrames_; break;
        case 3: n = fdp_.ConsumeIntegralInRange<uint32_t>(1, maxFrames_); break;
        default: n = fdp_.ConsumeIntegralInRange<uint32_t>(1, maxFrames_ < 64 ? maxFrames_ : 64); break;
        }
        if (n > budget_) n = budget_;
        budget_ -= n;
        return n;
    }

    void process() {
        if (!processing_) return;  // a host processes only between start and stop
        const uint32_t n = frameCount();

        const uint32_t inCount = oneIn(10) ? 0 : oneIn(10) ? 2 : 1;
        const uint32_t outCount = oneIn(10) ? 0 : oneIn(10) ? 2 : 1;
        Port ins[2], outs[2];
        clap_audio_buffer_t inBufs[2], outBufs[2];
        for (uint32_t b = 0; b < inCount; ++b) {
            makePort(ins[b], n, false);
            fillInput(ins[b], n);
            inBufs[b] = ins[b].buf;
        }
        // In place: the output is the input's own storage, as hosts often arrange.
        const bool inPlace = inCount > 0 && outCount > 0 && oneIn(6);
        for (uint32_t b = 0; b < outCount; ++b) {
            if (b == 0 && inPlace) {
                outBufs[0] = ins[0].buf;
                continue;
            }
            makePort(outs[b], n, true);
            outBufs[b] = outs[b].buf;
        }
        // What the input held, to see that the plug-in leaves it alone.
        std::vector<std::vector<unsigned char>> inCopy;
        if (!inPlace) {
            for (uint32_t b = 0; b < inCount; ++b) {
                for (auto& v : ins[b].s32) inCopy.emplace_back(bytesOf(v.get(), n));
                for (auto& v : ins[b].s64) inCopy.emplace_back(bytesOf(v.get(), n));
            }
        }

        EventList events;
        fillEvents(events);
        oeqhost::OutputEvents outEvents;
        clap_output_events_t noPush{nullptr, nullptr};

        clap_process_t proc{};
        proc.steady_time = fdp_.ConsumeBool() ? -1 : fdp_.ConsumeIntegral<int64_t>();
        proc.frames_count = n;
        proc.transport = nullptr;
        // A count of zero with a pointer, or a pointer of null with a count of zero.
        proc.audio_inputs = inCount > 0 || fdp_.ConsumeBool() ? inBufs : nullptr;
        proc.audio_outputs = outCount > 0 || fdp_.ConsumeBool() ? outBufs : nullptr;
        proc.audio_inputs_count = inCount;
        proc.audio_outputs_count = outCount;
        proc.in_events = oneIn(8) ? nullptr : events.ptr();
        proc.out_events = outList(outEvents, noPush);
        if (inCount == 0) inBufs[0] = clap_audio_buffer_t{};
        if (outCount == 0) outBufs[0] = clap_audio_buffer_t{};

        FUZZ_CHECK(inst_.plugin->process(inst_.plugin, &proc) == CLAP_PROCESS_CONTINUE);
        checkOutEvents(outEvents);

        // The first output is always written in full; with no input or output at all,
        // every output buffer gets silence.
        const bool wholeCall = inCount == 0 || outCount == 0;
        for (uint32_t b = 0; b < outCount; ++b) {
            const clap_audio_buffer_t& o = outBufs[b];
            const bool mustWrite = b == 0 || wholeCall;
            for (uint32_t c = 0; c < o.channel_count; ++c) {
                // The plug-in writes single precision when the buffer has it, else double.
                if (o.data32 && o.data32[c]) FUZZ_CHECK(outputOk(o.data32[c], n, mustWrite));
                // In place with both precisions, the double channel still holds the input.
                const bool inputLeft = inPlace && b == 0 && o.data32;
                if (o.data64 && o.data64[c] && !inputLeft) FUZZ_CHECK(outputOk(o.data64[c], n, mustWrite && !o.data32));
            }
        }
        if (!inPlace) {
            size_t k = 0;
            for (uint32_t b = 0; b < inCount; ++b) {
                for (auto& v : ins[b].s32) FUZZ_CHECK(bytesOf(v.get(), n) == inCopy[k++]);
                for (auto& v : ins[b].s64) FUZZ_CHECK(bytesOf(v.get(), n) == inCopy[k++]);
            }
        }
    }

    template <class T>
    static std::vector<unsigned char> bytesOf(const T* x, uint32_t n) {
        const auto* b = reinterpret_cast<const unsigned char*>(x);
        return std::vector<unsigned char>(b, b + n * sizeof(T));
    }

    FuzzedDataProvider& fdp_;
    LocalInstance inst_;
    const clap_plugin_params_t* params_;
    const clap_plugin_state_t* state_;
    const clap_plugin_audio_ports_t* ports_;
    const clap_plugin_configurable_audio_ports_t* cap_;
    const clap_plugin_latency_t* latency_;
    uint32_t maxFrames_ = 1;
    uint32_t budget_ = FRAME_BUDGET;
    bool processing_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    Driver driver(fdp);
    driver.run();
    return 0;
}
