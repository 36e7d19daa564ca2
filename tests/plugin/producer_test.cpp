// The editor's producers: every edit reaches the host inside a gesture.
#include <gtest/gtest.h>

#include <vector>

#include "host/host.h"
#include "internal.h"
#include "plugin/editor_queue.h"

namespace {

struct Rec {
    int id, kind;
    double value;
    bool operator==(const Rec& o) const { return id == o.id && kind == o.kind && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, const Rec& r) { return os << "{" << r.id << "," << r.kind << "," << r.value << "}"; }

std::vector<Rec> take(Plugin& p) {
    std::vector<Rec> out;
    p.guiEvents.drain([](void* ctx, const Plugin::GuiEv& e) { static_cast<std::vector<Rec>*>(ctx)->push_back({e.id, e.kind, e.value}); },
                      &out);
    return out;
}

TEST(Producers, QueueRules) {
    oeqhost::Host host;
    LocalInstance inst(host.clap());
    Plugin& p = *inst.rec;
    const int B = GUI_BEGIN, V = GUI_VALUE, E = GUI_END;

    editorSetParam(p, 4, 7.0);
    EXPECT_EQ(take(p), (std::vector<Rec>{{4, B, 0}, {4, V, 7}, {4, E, 0}}));
    EXPECT_EQ(p.core.values[4].load(), 7.0);
    EXPECT_TRUE(p.core.changed.load());
    EXPECT_EQ(host.flushRequests.load(), 1);

    editorSetParam(p, 4, 7.0);  // unchanged: nothing queued, no flush
    editorSetParam(p, 4, 99.0);  // clamped to 10
    EXPECT_EQ(take(p), (std::vector<Rec>{{4, B, 0}, {4, V, 10}, {4, E, 0}}));
    EXPECT_EQ(host.flushRequests.load(), 2);

    editorGesture(p, 2, true);
    editorSetParam(p, 2, 1.0);
    editorSetParam(p, 2, 1.5);
    editorSetParam(p, 3, 1.0);  // another parameter mid-drag: wrapped on its own
    editorGesture(p, 5, true);  // opening a second gesture closes the first
    editorGesture(p, 2, false);  // not open any more: nothing
    editorGesture(p, 99, true);  // outside the table: nothing
    EXPECT_EQ(take(p), (std::vector<Rec>{{2, B, 0},
                                         {2, V, 1},
                                         {2, V, 1.5},
                                         {3, B, 0},
                                         {3, V, 1},
                                         {3, E, 0},
                                         {2, E, 0},
                                         {5, B, 0}}));
    editorEndOpenGesture(p);
    EXPECT_EQ(take(p), (std::vector<Rec>{{5, E, 0}}));
    editorEndOpenGesture(p);
    EXPECT_TRUE(take(p).empty());
    EXPECT_EQ(p.gestureParam, -1);
}

// A host without the params extension simply gets no flush requests.
TEST(Producers, HostWithoutParamsExtension) {
    oeqhost::Host::Options o;
    o.params = false;
    oeqhost::Host host(o);
    LocalInstance inst(host.clap());
    editorSetParam(*inst.rec, 0, 1.0);
    EXPECT_EQ(take(*inst.rec).size(), 3u);
    EXPECT_EQ(host.flushRequests.load(), 0);
}

}  // namespace
