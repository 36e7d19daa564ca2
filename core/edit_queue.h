// The editor's edits on their way to the host: begin, value and end records, in the order
// the editor made them. The editor's thread writes, and whichever thread the host drains on
// (its audio thread, or the main thread in a flush) reads; the reader never waits, allocates,
// frees or makes a system call, so a knob moved while the session plays cannot cost the
// audio a dropout.
//
// The records travel through a fixed single-producer, single-consumer ring. A host that
// drains nothing for a while (stopped, or not processing) must not make the editor lose an
// edit, so when the ring is full the writer spills into a small table instead: per
// parameter, whether a value is waiting (only the newest is kept), whether the host had a
// gesture of it open when the spill began and whether that one has ended since, and whether
// the editor has one open now. The reader turns the table back into records after the
// ring: gestures stay paired and the host ends up with the newest value of every parameter;
// only the number of value records and of back-to-back gestures of one parameter shrinks.
// The reader takes the table with a try-lock; should the writer hold it at that moment, the
// table waits for the next drain.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/params.h"

namespace oeq {

enum EditKind : int32_t { EDIT_VALUE = 0, EDIT_BEGIN = 1, EDIT_END = 2 };

// One edit; value is 0 in gesture records.
struct EditRecord {
    int32_t id;
    double value;
    int32_t kind;  // EditKind
};

class EditQueue {
public:
    // Ring slots; a drag makes one record per pointer motion, so this holds several seconds
    // of dragging between two drains.
    static constexpr size_t DEFAULT_CAPACITY = 1024;

    // Allocates: before processing starts. Parameter ids run from 0 to MAX_PARAMS - 1.
    explicit EditQueue(size_t capacity = DEFAULT_CAPACITY);
    EditQueue(const EditQueue&) = delete;
    EditQueue& operator=(const EditQueue&) = delete;

    // Writer: one thread at a time (the caller serialises its writers). Ids outside
    // 0 … MAX_PARAMS - 1 are ignored.
    void push(const EditRecord& r);

    // Reader: one thread at a time. Hands every waiting record to emit(ctx, record) in order
    // and returns how many it handed over. Real-time safe.
    using Emit = void (*)(void* ctx, const EditRecord& r);
    size_t drain(Emit emit, void* ctx);
    // Reader: forgets what is waiting (a host call without an event list to put it in).
    void discard() { drain([](void*, const EditRecord&) {}, nullptr); }

    // Whether nothing is waiting, as far as the caller can tell.
    bool empty() const;
    size_t capacity() const { return size_; }

private:
    // The spill table, guarded by `spillBusy_`: the writer spins for it (it only ever waits
    // for the reader's short drain), the reader only tries.
    struct Spill {
        bool active = false;
        bool openAtStart[MAX_PARAMS] = {};  // the host had a gesture open when the spill began
        bool endedSince[MAX_PARAMS] = {};   // … and the editor has ended it since
        bool openNow[MAX_PARAMS] = {};      // the editor has a gesture open now
        bool pending[MAX_PARAMS] = {};
        double value[MAX_PARAMS] = {};
    };

    bool ringPush(const EditRecord& r);
    void spillPush(const EditRecord& r);
    void ringTrack(const EditRecord& r);
    // Reader, holding the spill: its records after the ring's, then an empty table.
    size_t drainSpill(Emit emit, void* ctx);
    void lockSpill();
    void unlockSpill() { spillBusy_.store(false, std::memory_order_release); }

    std::unique_ptr<EditRecord[]> ring_;
    size_t size_;
    std::atomic<uint64_t> head_{0};  // written by the writer: records pushed
    std::atomic<uint64_t> tail_{0};  // written by the reader: records taken
    // Writer only: the gestures the ring's records leave open for the host, and whether the
    // writer is sending to the spill table.
    bool ringOpen_[MAX_PARAMS] = {};
    bool spilling_ = false;
    // Set while the spill table holds anything: tells the reader to look.
    std::atomic<bool> spilled_{false};
    std::atomic<bool> spillBusy_{false};
    Spill spill_;
};

}  // namespace oeq
