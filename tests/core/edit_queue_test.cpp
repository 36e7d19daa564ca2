// The editor's queue to the host: records in order while they fit, and when the host drains
// nothing for a while, a spill that keeps every gesture paired and ends at the newest values.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "core/edit_queue.h"

namespace {

using oeq::EditQueue;
using oeq::EditRecord;

std::vector<EditRecord> drained(EditQueue& q) {
    std::vector<EditRecord> out;
    q.drain([](void* ctx, const EditRecord& r) { static_cast<std::vector<EditRecord>*>(ctx)->push_back(r); }, &out);
    return out;
}

bool same(const std::vector<EditRecord>& a, const std::vector<EditRecord>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].kind != b[i].kind || a[i].value != b[i].value) return false;
    return true;
}

std::string show(const std::vector<EditRecord>& v) {
    std::string s;
    for (const auto& r : v)
        s += (r.kind == oeq::EDIT_BEGIN ? "B" : r.kind == oeq::EDIT_END ? "E" : "V") + std::to_string(r.id) +
             (r.kind == oeq::EDIT_VALUE ? "=" + std::to_string(r.value) : "") + " ";
    return s;
}

constexpr EditRecord B(int id) { return {id, 0.0, oeq::EDIT_BEGIN}; }
constexpr EditRecord V(int id, double v) { return {id, v, oeq::EDIT_VALUE}; }
constexpr EditRecord E(int id) { return {id, 0.0, oeq::EDIT_END}; }

TEST(EditQueue, SpillKeepsGesturesPairedAndTheNewestValues) {
    EditQueue q(4);
    // A drag on 4 fills the ring; the rest of it, a lone change of 2 and a drag on 3 spill.
    for (const EditRecord& r : {B(4), V(4, 1), V(4, 2), V(4, 3), V(4, 4), E(4), B(2), V(2, 7), E(2), B(3), V(3, 5)}) q.push(r);
    EXPECT_FALSE(q.empty());
    const std::vector<EditRecord> want = {B(4), V(4, 1), V(4, 2), V(4, 3), V(4, 4), E(4), B(2), V(2, 7), E(2), B(3), V(3, 5)};
    const auto got = drained(q);
    EXPECT_TRUE(same(got, want)) << show(got);
    EXPECT_TRUE(q.empty());
    // The drag on 3 goes on through the ring again.
    q.push(V(3, 6));
    q.push(E(3));
    const auto rest = drained(q);
    EXPECT_TRUE(same(rest, {V(3, 6), E(3)})) << show(rest);

    // Many drags while nobody drains: one gesture per parameter, its newest value.
    for (int k = 0; k < 100; ++k) {
        q.push(B(1 + k % 2));
        q.push(V(1 + k % 2, k));
        q.push(E(1 + k % 2));
    }
    const auto coalesced = drained(q);
    EXPECT_TRUE(same(coalesced, {B(1), V(1, 0), E(1), B(2), V(2, 99), E(2), B(1), V(1, 98), E(1)}))
        << show(coalesced);
}

TEST(EditQueue, IdsOutsideTheTableAndDiscard) {
    EditQueue q(8);
    q.push(V(-1, 1));
    q.push(V(oeq::MAX_PARAMS, 1));
    EXPECT_TRUE(q.empty());
    for (int k = 0; k < 20; ++k) q.push(V(0, k));
    q.discard();
    EXPECT_TRUE(q.empty());
    EXPECT_TRUE(drained(q).empty());
}

// An editor that follows the gesture rules, pushing at random while a host drains at random
// moments: whatever the ring's size, the host sees gestures that pair up, values only inside
// a gesture of their parameter, and finally every parameter at its newest value; while the
// ring never fills, exactly what was pushed.
TEST(EditQueue, AnyDrainPatternKeepsTheHostConsistent) {
    std::mt19937 rng(17);
    for (int round = 0; round < 300; ++round) {
        const size_t capacity = 1 + rng() % (round % 3 == 0 ? 64 : 6);
        EditQueue q(capacity);
        std::vector<EditRecord> pushed, seen;
        std::map<int, double> newest;
        int open = -1;
        bool spilled = false;
        size_t waiting = 0;
        auto push = [&](const EditRecord& r) {
            spilled = spilled || ++waiting > capacity;
            pushed.push_back(r);
            q.push(r);
        };
        auto drain = [&] {
            const auto got = drained(q);
            seen.insert(seen.end(), got.begin(), got.end());
            waiting = 0;
        };
        for (int step = 0; step < 400; ++step) {
            const int id = static_cast<int>(rng() % 5);
            switch (rng() % 6) {
                case 0:
                    if (open >= 0) push(E(open));
                    open = id;
                    push(B(id));
                    break;
                case 1:
                    if (open >= 0) push(E(open));
                    open = -1;
                    break;
                case 2:
                    drain();
                    break;
                default: {
                    const double v = static_cast<double>(rng() % 1000);
                    newest[id] = v;
                    if (open == id) {
                        push(V(id, v));
                    } else {
                        push(B(id));
                        push(V(id, v));
                        push(E(id));
                    }
                }
            }
        }
        if (open >= 0) push(E(open));
        drain();

        if (!spilled) {
            EXPECT_TRUE(same(seen, pushed)) << "capacity " << capacity << ": " << show(seen);
        }
        std::map<int, bool> hostOpen;
        std::map<int, double> hostValue;
        for (const EditRecord& r : seen) {
            if (r.kind == oeq::EDIT_BEGIN) {
                ASSERT_FALSE(hostOpen[r.id]) << "round " << round << ": second begin of " << r.id << "\npushed " << show(pushed) << "\nseen " << show(seen);
                hostOpen[r.id] = true;
            } else if (r.kind == oeq::EDIT_END) {
                ASSERT_TRUE(hostOpen[r.id]) << "round " << round << ": end without begin of " << r.id;
                hostOpen[r.id] = false;
            } else {
                ASSERT_TRUE(hostOpen[r.id]) << "round " << round << ": value outside a gesture of " << r.id;
                hostValue[r.id] = r.value;
            }
        }
        for (const auto& o : hostOpen) EXPECT_FALSE(o.second) << "round " << round << ": " << o.first << " left open";
        EXPECT_EQ(hostValue, newest) << "round " << round;
    }
}

}  // namespace
