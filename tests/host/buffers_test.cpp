/*
 * Checks the host-side helpers that hand a CLAP plug-in its streams, events, audio and process
 * call. IStream and OStream serve a string through clap stream callbacks, giving at most chunk
 * bytes per call or failing each call. InputEvents and OutputEvents hold event lists, AudioBuffer
 * holds channels whose end is guarded, and makeProcess assembles a clap_process_t from any of
 * them. Each test drives the helpers through the clap function pointers a plug-in would call, then
 * reads back the counters and records they keep.
 */
#include "host/audio.h"
#include "host/events.h"
#include "host/streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace oeqhost;

TEST(Streams, DeliverInChunksAndFailOnRequest) {
    const struct {
        size_t chunk;
        bool fail;
        std::vector<int64_t> results;  // of successive calls asking for 5 bytes
    } rows[] = {
        {SIZE_MAX, false, {5, 3, 0}},
        {3, false, {3, 3, 2, 0}},
        {1, false, {1, 1, 1, 1, 1, 1, 1, 1, 0}},
        {3, true, {-1, -1}},
    };
    const std::string payload = "abcdefgh";
    // With the 8-byte payload read 5 bytes at a time, an unlimited chunk gives 5 then 3, and chunk
    // 3 gives 3, 3, 2. The end of data shows as a read of 0, and failure as -1 on every call.
    for (const auto& row : rows) {
        IStream in(payload, row.chunk, row.fail);
        OStream out(row.chunk, row.fail);
        std::string got;
        for (int64_t expected : row.results) {
            char buf[5];
            const int64_t n = in.stream()->read(in.stream(), buf, sizeof buf);
            ASSERT_EQ(n, expected) << "chunk " << row.chunk;
            if (n > 0) got.append(buf, static_cast<size_t>(n));
        }
        EXPECT_EQ(got, row.fail ? "" : payload);
        // The count includes every call, the final 0 and each failing one.
        EXPECT_EQ(in.calls, static_cast<int>(row.results.size()));

        size_t written = 0;
        const int64_t n = out.stream()->write(out.stream(), payload.data(), payload.size());
        if (n > 0) written = static_cast<size_t>(n);
        // A single write stores at most chunk bytes: 3 for chunk 3, all 8 when unlimited.
        EXPECT_EQ(n, row.fail ? -1 : static_cast<int64_t>(std::min(row.chunk, payload.size())));
        EXPECT_EQ(out.data, payload.substr(0, written));
        EXPECT_EQ(out.calls, 1);
    }
}

TEST(OutputEvents, RefusesBeyondCapacityAndDecodesWhatItKept) {
    InputEvents src;  // a convenient way to build well-formed events
    src.paramValue(3, 0.5, 7);
    src.paramGesture(4, true);
    src.paramMod(5, -2.0);
    // An event of unknown type 999 in space 0, pushed last so that it meets the full list.
    clap_event_header_t odd{sizeof(clap_event_header_t), 0, 77, 999, 0};
    src.push(odd);

    OutputEvents out;
    // Room for three events, so the fourth push is refused.
    out.setCapacity(3);
    const clap_output_events_t* list = out.list();
    std::vector<bool> accepted;
    for (uint32_t i = 0; i < src.size(); ++i) accepted.push_back(list->try_push(list, src.list()->get(src.list(), i)));
    EXPECT_EQ(accepted, (std::vector<bool>{true, true, true, false}));
    // A null event is refused too, but refused() still counts 1, so it is not counted.
    EXPECT_FALSE(list->try_push(list, nullptr));
    EXPECT_EQ(out.refused(), 1u);

    const auto recs = out.records();
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ(recs[0].size, sizeof(clap_event_param_value_t));
    EXPECT_EQ(recs[0].param, 3u);
    EXPECT_EQ(recs[0].value, 0.5);
    // at() gives the stored event, whose time 7 came from the paramValue call.
    EXPECT_EQ(out.at(0)->time, 7u);
    EXPECT_EQ(recs[1].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(recs[1].param, 4u);
    EXPECT_EQ(recs[2].param, 5u);
    EXPECT_EQ(recs[2].value, -2.0);

    // clear() empties the list and resets the refusal count.
    out.clear();
    EXPECT_EQ(out.size(), 0u);
    EXPECT_EQ(out.refused(), 0u);
}

TEST(InputEvents, KeepOddEventsByteForByte) {
    InputEvents ev;
    // A foreign event space with a payload beyond the header, and a header that claims less
    // than a header: both must reach the plug-in as sent.
    struct {
        clap_event_header_t h;
        uint32_t payload[3];
    } foreign{{sizeof(foreign), 2, 4242, 1, 0}, {1, 2, 3}};
    ev.push(foreign.h);
    clap_event_header_t tiny{4, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    ev.push(tiny);

    const clap_input_events_t* list = ev.list();
    ASSERT_EQ(list->size(list), 2u);
    const clap_event_header_t* h = list->get(list, 0);
    // Stored events start on 8-byte boundaries, and the first one keeps every byte, payload
    // included.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h) % 8, 0u);
    EXPECT_EQ(std::memcmp(h, &foreign, sizeof foreign), 0);
    EXPECT_EQ(list->get(list, 1)->size, 4u);
    // An index past the end gives null.
    EXPECT_EQ(list->get(list, 2), nullptr);
    ev.clear();
    // The list pointer fetched before the clear reports 0 as well.
    EXPECT_EQ(list->size(list), 0u);
}

TEST(AudioBuffer, GuardsCatchWritesPastTheEnd) {
    for (bool dbl : {false, true}) {
        // Two channels of 32 samples in single or double precision; only the pointer array of the
        // chosen precision is set.
        AudioBuffer b(2, 32, dbl);
        EXPECT_EQ(b.buffer()->channel_count, 2u);
        EXPECT_EQ(b.buffer()->data32 != nullptr, !dbl);
        EXPECT_EQ(b.buffer()->data64 != nullptr, dbl);
        b.fill(1.0);
        EXPECT_TRUE(b.guardsIntact());
        if (dbl)
            b.f64(1)[32] = 0.0;
        else
            b.f32(1)[32] = 0.0f;
        EXPECT_FALSE(b.guardsIntact());
        // After shrinking to 8 frames the guards read intact again.
        b.resize(8);
        EXPECT_TRUE(b.guardsIntact());
        b.makeEmpty();
        EXPECT_EQ(b.buffer()->data32, nullptr);
        EXPECT_EQ(b.buffer()->data64, nullptr);
    }
}

TEST(ProcessCall, NullArgumentsBecomeNullPointersAndZeroCounts) {
    AudioBuffer in(2, 16), out(2, 16);
    InputEvents ev;
    OutputEvents sink;
    // The 100 passed here comes back as steady_time.
    const clap_process_t full = makeProcess(&in, &out, 16, &ev, &sink, 100);
    EXPECT_EQ(full.audio_inputs, in.buffer());
    EXPECT_EQ(full.audio_outputs, out.buffer());
    EXPECT_EQ(full.audio_inputs_count + full.audio_outputs_count, 2u);
    EXPECT_EQ(full.in_events, ev.list());
    EXPECT_EQ(full.out_events, sink.list());
    EXPECT_EQ(full.steady_time, 100);
    EXPECT_EQ(full.frames_count, 16u);

    // Left out, the steady time becomes -1; no transport is given in either call.
    const clap_process_t bare = makeProcess(nullptr, nullptr, 16, nullptr, nullptr);
    EXPECT_EQ(bare.audio_inputs, nullptr);
    EXPECT_EQ(bare.audio_outputs, nullptr);
    EXPECT_EQ(bare.audio_inputs_count + bare.audio_outputs_count, 0u);
    EXPECT_EQ(bare.in_events, nullptr);
    EXPECT_EQ(bare.out_events, nullptr);
    EXPECT_EQ(bare.steady_time, -1);
    EXPECT_EQ(bare.transport, nullptr);
}
