// The editor's queue reaching the host: records become events in order, with the
// exact event layout a host reads.
#include <gtest/gtest.h>

#include <cstring>

#include "host/audio.h"
#include "host/events.h"
#include "host/host.h"
#include "host/process.h"
#include "internal.h"

namespace {

using oeqhost::OutputEvents;

class Queue : public testing::Test {
protected:
    void queue(std::initializer_list<Plugin::GuiEv> recs) {
        // Takes evLock as the editor's producers do before pushing. A record's brace order is id,
        // value, kind.
        std::lock_guard<std::mutex> lock(inst.rec->evLock);
        for (const auto& r : recs) inst.rec->guiEvents.push(r);
    }
    oeqhost::Host host;
    LocalInstance inst{host.clap()};
};

TEST_F(Queue, RecordsBecomeEventsInOrder) {
    queue({{4, 0, GUI_BEGIN}, {4, 7.25, GUI_VALUE}, {4, 0, GUI_END}, {15, -3, GUI_VALUE}});
    OutputEvents out;
    oeqhost::AudioBuffer a(2, 32), b(2, 32);
    // There are no input events and the instance is not activated, yet queued records still go
    // out.
    oeqhost::process(inst.plugin, &a, &b, 32, nullptr, &out);
    ASSERT_EQ(out.size(), 4u);
    // One process call drains every record.
    EXPECT_TRUE(inst.rec->guiEvents.empty());

    const auto* g = reinterpret_cast<const clap_event_param_gesture_t*>(out.at(0));
    // 20 bytes is the 16-byte CLAP header plus the 4-byte param_id.
    EXPECT_EQ(g->header.size, 20u);
    EXPECT_EQ(g->header.time, 0u);
    EXPECT_EQ(g->header.space_id, CLAP_CORE_EVENT_SPACE_ID);
    EXPECT_EQ(g->header.type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(g->header.flags, 0u);
    EXPECT_EQ(g->param_id, 4u);

    const auto* v = reinterpret_cast<const clap_event_param_value_t*>(out.at(1));
    // 56 bytes is the full clap_event_param_value_t on a 64-bit build, including the cookie and
    // the padding before the value.
    EXPECT_EQ(v->header.size, 56u);
    EXPECT_EQ(v->header.type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ(v->header.space_id, 0);
    EXPECT_EQ(v->header.flags, 0u);
    EXPECT_EQ(v->param_id, 4u);
    EXPECT_EQ(v->cookie, nullptr);
    EXPECT_EQ(v->note_id, -1);
    EXPECT_EQ(v->port_index, -1);
    EXPECT_EQ(v->channel, -1);
    EXPECT_EQ(v->key, -1);
    EXPECT_EQ(v->value, 7.25);

    // records() decodes the rest of the list, so the last two events are checked by field instead
    // of by layout.
    const auto recs = out.records();
    EXPECT_EQ(recs[2].type, CLAP_EVENT_PARAM_GESTURE_END);
    EXPECT_EQ(recs[2].param, 4u);
    EXPECT_EQ(recs[3].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ(recs[3].param, 15u);
    EXPECT_EQ(recs[3].value, -3);
}

TEST_F(Queue, DrainedByFlushToo) {
    // A BEGIN with no END yet still goes out as queued.
    queue({{1, 0, GUI_BEGIN}, {1, 2, GUI_VALUE}});
    OutputEvents out;
    const auto* params = static_cast<const clap_plugin_params_t*>(inst.plugin->get_extension(inst.plugin, CLAP_EXT_PARAMS));
    // flush drains the same queue into its own output list, even with no input list.
    params->flush(inst.plugin, nullptr, out.list());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.records()[1].value, 2);
}

TEST_F(Queue, DiscardedWithoutAnOutputListAndLostWhenRefused) {
    queue({{3, 1, GUI_VALUE}, {3, 2, GUI_VALUE}});
    oeqhost::AudioBuffer a(2, 8), b(2, 8);
    // With no output list, the records are thrown away rather than kept for a later block.
    oeqhost::process(inst.plugin, &a, &b, 8, nullptr, nullptr);
    EXPECT_TRUE(inst.rec->guiEvents.empty());

    queue({{3, 1, GUI_VALUE}, {3, 2, GUI_VALUE}, {3, 3, GUI_VALUE}});
    OutputEvents out;
    // With room for one event, the list takes the first record and refuses the other two.
    out.setCapacity(1);
    oeqhost::process(inst.plugin, &a, &b, 8, nullptr, &out);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(out.refused(), 2u);
    // Refused records are dropped, not put back in the queue.
    EXPECT_TRUE(inst.rec->guiEvents.empty());

    // Later blocks start from an empty queue.
    OutputEvents later;
    oeqhost::process(inst.plugin, &a, &b, 8, nullptr, &later);
    EXPECT_EQ(later.size(), 0u);
}

}  // namespace
