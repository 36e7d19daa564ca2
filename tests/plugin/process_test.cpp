// What every process call does before the audio: host parameter events in, editor
// records out, and silence wherever nothing can be processed.
#include <cmath>
#include <cstring>
#include <limits>

#include "fixture.h"

namespace {

using Process = PluginTest;
using oeqhost::AudioBuffer;
using oeqhost::InputEvents;
using oeqhost::OutputEvents;

// Builds a parameter value event of any space and type, so the tests can send events the plugin
// must pass over. The header is filled in CLAP's order (size, time, space_id, type, flags), with
// size set to the whole struct and time and flags at 0. Note id, port, channel and key are all -1,
// CLAP's wildcard.
clap_event_param_value_t valueEvent(clap_id id, double v, uint16_t space, uint16_t type) {
    clap_event_param_value_t ev{};
    ev.header = {sizeof ev, 0, space, type, 0};
    ev.param_id = id;
    ev.note_id = -1;
    ev.port_index = ev.channel = ev.key = -1;
    ev.value = v;
    return ev;
}

// Reads each channel through f64 or f32 depending on the buffer's sample type, so one helper
// checks both formats. Only the first `frames` samples of each channel are looked at.
bool allZero(const AudioBuffer& b, uint32_t frames) {
    for (uint32_t c = 0; c < b.channels(); ++c)
        for (uint32_t i = 0; i < frames; ++i)
            if ((b.isDouble() ? b.f64(c)[i] : b.f32(c)[i]) != 0.0) return false;
    return true;
}

TEST_F(Process, EventFiltering) {
    struct Case {
        const char* what;
        clap_event_param_value_t ev;
        clap_id id;
        double stored;
    };
    clap_event_param_value_t shortEv = valueEvent(2, 3, 0, CLAP_EVENT_PARAM_VALUE);
    shortEv.header.size = 40;  // claims to end before its value
    // Only a core-space CLAP_EVENT_PARAM_VALUE whose header covers its value is stored. Id 0's 7.5
    // comes back as 5, so 5 is its upper end. Every other kind leaves id 2 at its default 0.
    const Case cases[] = {
        {"value event", valueEvent(0, 2.5, 0, CLAP_EVENT_PARAM_VALUE), 0, 2.5},
        {"clamped", valueEvent(0, 7.5, 0, CLAP_EVENT_PARAM_VALUE), 0, 5},
        {"other space", valueEvent(2, 3, 1, CLAP_EVENT_PARAM_VALUE), 2, 0},
        {"modulation", valueEvent(2, 3, 0, CLAP_EVENT_PARAM_MOD), 2, 0},
        {"gesture type", valueEvent(2, 3, 0, CLAP_EVENT_PARAM_GESTURE_BEGIN), 2, 0},
        {"note on", valueEvent(2, 3, 0, CLAP_EVENT_NOTE_ON), 2, 0},
        {"truncated", shortEv, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance per case keeps one case's stored value from showing in the next.
        oeqhost::Instance fresh(module(), host);
        InputEvents in;
        in.push(c.ev.header);
        AudioBuffer a(2, 64), b(2, 64);
        // `fresh` is never activated; the call still returns CONTINUE and applies the event.
        EXPECT_EQ(oeqhost::process(fresh.plugin(), &a, &b, 64, &in, nullptr), CLAP_PROCESS_CONTINUE);
        EXPECT_EQ(fresh.paramValue(c.id), c.stored);
    }
    // Id 16 touches nothing; of two values for one id the later wins for the block.
    InputEvents in;
    // Ids run 0 to 15, so 16 must change nothing, not even a neighbouring slot.
    in.paramValue(16, 1.0);
    in.paramValue(7, 1.0);
    in.paramValue(7, 9.0);
    AudioBuffer a(2, 16), b(2, 16);
    oeqhost::process(plugin, &a, &b, 16, &in, nullptr);
    EXPECT_EQ(inst->paramValue(7), 9.0);
    std::string text;
    ASSERT_TRUE(inst->saveState(text));
    // This is the fresh-instance text with only 7=9 changed, and no line for id 16.
    EXPECT_EQ(text, "0=0\n1=0\n2=0\n3=5\n4=5\n5=0\n6=5\n7=9\n8=0\n9=5\n10=5\n11=0\n12=0\n13=1\n14=1\n15=0\n");
}

// The instance is not activated here. The output is first filled with 1.0, so any sample left
// unwritten would show, and both float and double buffers are tried.
TEST_F(Process, InactiveCallsWriteSilenceButStillTakeEvents) {
    for (bool dbl : {false, true}) {
        AudioBuffer in(2, 128, dbl), out(2, 128, dbl);
        in.fill(0.5);
        out.fill(1.0);
        InputEvents ev;
        // -6 is inside id 15's range and comes back unchanged.
        ev.paramValue(15, -6);
        EXPECT_EQ(oeqhost::process(plugin, &in, &out, 128, &ev, nullptr), CLAP_PROCESS_CONTINUE);
        EXPECT_TRUE(allZero(out, 128));
        EXPECT_TRUE(out.guardsIntact());
        EXPECT_EQ(inst->paramValue(15), -6);
    }
}

TEST_F(Process, OddBuffersAreSurvived) {
    // Activated at 48 kHz for blocks of 1 to 256 frames, so every case below reaches the
    // processing path.
    ASSERT_TRUE(inst->activate(48000, 1, 256));
    ASSERT_TRUE(inst->startProcessing());
    AudioBuffer in(2, 256), out(2, 256), mono(1, 256), empty(2, 256);
    empty.makeEmpty();
    in.fill(0.25);
    struct Case {
        const char* what;
        AudioBuffer *in, *out;
        uint32_t frames;
    };
    const Case cases[] = {
        {"no input", nullptr, &out, 256},   {"no output", &in, nullptr, 256}, {"neither", nullptr, nullptr, 256},
        {"zero frames", &in, &out, 0},      {"mono out", &in, &mono, 256},   {"no data in", &empty, &out, 256},
        {"no data out", &in, &empty, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(oeqhost::process(plugin, c.in, c.out, c.frames, nullptr, nullptr), CLAP_PROCESS_CONTINUE);
        // Both buffers are checked after every case, because an earlier case may have written past
        // them.
        for (AudioBuffer* b : {&out, &mono}) EXPECT_TRUE(b->guardsIntact());
    }
}

// A flush outside processing takes the same path as the events of a block.
TEST_F(Process, FlushAppliesEvents) {
    const auto* params = inst->ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    InputEvents in;
    in.paramValue(12, 2);
    in.paramValue(3, -1);
    // Space id 7 is not the core space, so id 4 stays at its default 5.
    const clap_event_param_value_t other = valueEvent(4, 1, 7, CLAP_EVENT_PARAM_VALUE);
    in.push(other.header);
    OutputEvents out;
    params->flush(plugin, in.list(), out.list());
    EXPECT_EQ(inst->paramValue(12), 2);
    // -1 is below id 3's lower end and is stored as 0.
    EXPECT_EQ(inst->paramValue(3), 0);
    EXPECT_EQ(inst->paramValue(4), 5);
    EXPECT_EQ(out.size(), 0u) << "nothing was queued by an editor";
    // Null input and output lists are accepted without a crash.
    params->flush(plugin, nullptr, nullptr);
}

}  // namespace
